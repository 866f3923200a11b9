/*
 * Runs the manager's side of XSMP on libSM and libICE, driven by Qt's event loop. The constructor
 * opens the listening sockets and puts a notifier on each local one; a readable listener leads to
 * Accept, which makes a Client with a notifier of its own, and data arriving there goes through
 * Process into libICE, which calls the functions in Callbacks. Those record registration,
 * properties and save results in the Client, and the waiting methods poll that state while events
 * run. A Client stays in the list after its connection ends, with its ICE and XSMP pointers null.
 */
#include "XsmpSessionManager.h"

#include <QMap>
#include <QSocketNotifier>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

// Last: the X headers define Bool, Status, True and False as macros.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

namespace {

// Serves as both the size of the message buffer and the length told to libSM and libICE, so an
// error text cannot run past the buffer.
constexpr int kMessageLength = 256;

// Only clients on this machine's local sockets may connect: nobody else can reach a test.
Bool LocalOnly(char* host) {
    // A null host is refused, and the six characters compared include the slash, so "local/box"
    // passes while "localhost/box" does not.
    return host && std::strncmp(host, "local/", 6) == 0;
}

bool IsLocal(IceListenObj listener) {
    char* id = IceGetListenConnectionString(listener);
    const bool local =
        id && (std::strncmp(id, "local/", 6) == 0 || std::strncmp(id, "unix/", 5) == 0);
    // libICE allocates the string and the caller frees it; freeing a null pointer does nothing.
    std::free(id);
    return local;
}

// libICE's own handlers end the process on a broken connection; here it only ends that
// client, which IceProcessMessages reports.
void KeepRunningOnIoError(IceConn) {}
void WarnOnIceError(IceConn, Bool, int minor, unsigned long, int errorClass, int severity,
                    IcePointer) {
    qWarning("ICE error: minor opcode %d, class %d, severity %d", minor, errorClass, severity);
}
void WarnOnSmsError(SmsConn, Bool, int minor, unsigned long, int errorClass, int severity,
                    SmPointer) {
    qWarning("XSMP error: minor opcode %d, class %d, severity %d", minor, errorClass, severity);
}

// The handlers belong to the whole process and so do these saved ones: two managers must not be
// alive together, or the second would store the first one's handlers here.
IceErrorHandler previousIceError = nullptr;
SmsErrorHandler previousSmsError = nullptr;
void (*previousPipeAction)(int) = SIG_DFL;

}  // namespace

struct XsmpSessionManager::Client {
    struct Value {
        QByteArray type;
        QList<QByteArray> values;
    };

    IceConn ice = nullptr;  // null once the connection has ended
    SmsConn sms = nullptr;  // set when the client opens XSMP on the connection
    std::unique_ptr<QSocketNotifier> notifier;
    bool registered = false;
    std::optional<bool> saved;  // how the last save ended; empty while one runs
    QMap<QByteArray, Value> properties;

    // Ends the connection from this side (a broken, rejected or finished client).
    void Close() {
        // Disabled before the connection goes, since the notifier watches that connection's
        // descriptor. A second call finds both pointers null and changes nothing more.
        notifier->setEnabled(false);
        // The XSMP state rests on the ICE connection, so it is released first.
        if (sms) SmsCleanUp(sms);
        sms = nullptr;
        if (!ice) return;
        // Without negotiation the connection closes at once instead of first asking the other
        // side, which may be gone or no longer reading.
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        ice = nullptr;
    }
};

struct XsmpSessionManager::Callbacks {
    // Valid for the callbacks registered with a Client as their data. NewClient is given the
    // manager instead and must not use this.
    static XsmpSessionManager::Client& Of(SmPointer data) { return *static_cast<Client*>(data); }

    static Status NewClient(SmsConn sms, SmPointer manager, unsigned long* mask,
                            SmsCallbacks* callbacks, char** failure) {
        // Only the manager is known at this point, so the Client is found by its ICE connection,
        // which Accept stored before any message was processed.
        Client* client = nullptr;
        for (auto& c : static_cast<XsmpSessionManager*>(manager)->clients_)
            if (c->ice && c->ice == SmsGetIceConnection(sms)) client = c.get();
        // Returning 0 refuses the client; the reason is made with strdup because libSM frees it.
        if (!client) {
            *failure = strdup("unknown connection");
            return 0;
        }
        client->sms = sms;
        *callbacks = {};
        // libSM takes only the callbacks whose bit is in the mask, so a callback added here needs
        // its bit added below as well.
        callbacks->register_client = {&RegisterClient, client};
        callbacks->interact_request = {&InteractRequest, client};
        callbacks->interact_done = {&InteractDone, client};
        callbacks->save_yourself_request = {&SaveYourselfRequest, client};
        callbacks->save_yourself_phase2_request = {&SaveYourselfPhase2Request, client};
        callbacks->save_yourself_done = {&SaveYourselfDone, client};
        callbacks->close_connection = {&CloseConnection, client};
        callbacks->set_properties = {&SetProperties, client};
        callbacks->delete_properties = {&DeleteProperties, client};
        callbacks->get_properties = {&GetProperties, client};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        return 1;
    }

    // A restarted client keeps its ID; a new one gets a fresh ID and, as every session
    // manager does, a first local save in which it sets its properties.
    static Status RegisterClient(SmsConn sms, SmPointer data, char* previousId) {
        Client& client = Of(data);
        // A null and an empty previous ID both mean a new client.
        const bool restarted = previousId && *previousId;
        char* id = restarted ? previousId : SmsGenerateClientID(sms);
        client.registered = id && SmsRegisterClientReply(sms, id);
        // A fresh ID is freed here. For a restarted client id is the same pointer as previousId,
        // which the next line frees, so the condition prevents a double free.
        if (!restarted) std::free(id);
        std::free(previousId);
        if (client.registered && !restarted) {
            // Emptied before the request goes out, so WaitForClient holds until this first save is
            // answered.
            client.saved.reset();
            SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
        } else if (client.registered) {
            // No first save is requested from a restarted client, so it counts as saved already;
            // otherwise WaitForClient would run into its timeout.
            client.saved = true;
        }
        return client.registered;
    }

    // One client at a time is all a test has: it may interact at once, and its second
    // phase follows its first.
    static void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
    static void InteractDone(SmsConn, SmPointer, Bool) {}
    static void SaveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }

    // A client asking to save only itself gets that save; a session-wide save is the
    // test's to start.
    static void SaveYourselfRequest(SmsConn sms, SmPointer data, int saveType, Bool shutdown,
                                    int interactStyle, Bool fast, Bool global) {
        if (global) return;
        Of(data).saved.reset();
        SmsSaveYourself(sms, saveType, shutdown, interactStyle, fast);
    }

    static void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
        Of(data).saved = success != False;
    }

    static void CloseConnection(SmsConn, SmPointer data, int count, char** reasons) {
        SmFreeReasons(count, reasons);
        // This runs inside the IceProcessMessages call made by Process, which is why Process looks
        // at the ICE pointer again before using it.
        Of(data).Close();
    }

    static void SetProperties(SmsConn, SmPointer data, int count, SmProp** props) {
        for (int i = 0; i < count; ++i) {
            Client::Value& value = Of(data).properties[props[i]->name];
            // Setting a property again replaces its type and all its values. The values are copied
            // by their stated length, so they may hold zero bytes.
            value = {props[i]->type, {}};
            for (int v = 0; v < props[i]->num_vals; ++v)
                value.values.append(QByteArray(static_cast<const char*>(props[i]->vals[v].value),
                                               props[i]->vals[v].length));
            // The callback owns each property as well as the array that holds them, so both are
            // freed once the contents are copied.
            SmFreeProperty(props[i]);
        }
        std::free(props);
    }

    static void DeleteProperties(SmsConn, SmPointer data, int count, char** names) {
        for (int i = 0; i < count; ++i) {
            Of(data).properties.remove(names[i]);
            std::free(names[i]);
        }
        std::free(names);
    }

    // The answer points into the client's stored properties, which outlive the call.
    static void GetProperties(SmsConn sms, SmPointer data) {
        QMap<QByteArray, Client::Value>& stored = Of(data).properties;
        // Both vectors get their full size before the loop because the answer keeps pointers into
        // them, and growing them later would move the elements. For each property the values are
        // complete before their address is taken.
        std::vector<std::vector<SmPropValue>> values(stored.size());
        std::vector<SmProp> props(stored.size());
        std::vector<SmProp*> answer;
        size_t i = 0;
        for (auto it = stored.begin(); it != stored.end(); ++it, ++i) {
            for (QByteArray& v : it->values) values[i].push_back({int(v.size()), v.data()});
            props[i] = {const_cast<char*>(it.key().constData()), it->type.data(),
                        int(values[i].size()), values[i].data()};
            answer.push_back(&props[i]);
        }
        SmsReturnProperties(sms, int(answer.size()), answer.data());
    }
};

XsmpSessionManager::XsmpSessionManager() {
    // The handlers are in place before any connection can exist, so no early error reaches
    // libICE's defaults.
    previousIoHandler_ = IceSetIOErrorHandler(&KeepRunningOnIoError);
    previousIceError = IceSetErrorHandler(&WarnOnIceError);
    previousSmsError = SmsSetErrorHandler(&WarnOnSmsError);
    // A client that vanishes must not take the test with it on the next write.
    previousPipeAction = std::signal(SIGPIPE, SIG_IGN);

    char message[kMessageLength] = "";
    if (!SmsInitialize("tunewick-tests", "1.0", &Callbacks::NewClient, this, &LocalOnly,
                       kMessageLength, message)) {
        // A return from here still leaves a finished object: the address stays empty, the
        // listeners stay null, and the destructor puts the handlers back.
        error_ = QString::fromLocal8Bit(message);
        return;
    }
    if (!IceListenForConnections(&listenerCount_, &listeners_, kMessageLength, message)) {
        error_ = QString::fromLocal8Bit(message);
        return;
    }
    std::vector<IceListenObj> local;
    for (int i = 0; i < listenerCount_; ++i) {
        IceListenObj listener = listeners_[i];
        IceSetHostBasedAuthProc(listener, &LocalOnly);
        // Other listeners stay in the array for the destructor to free, but get no notifier and no
        // place in the address.
        if (!IsLocal(listener)) continue;
        local.push_back(listener);
        auto notifier = std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(listener),
                                                          QSocketNotifier::Read);
        // The notifier is also the context object, so the connection disappears together with it.
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, listener] { Accept(listener); });
        listenNotifiers_.push_back(std::move(notifier));
    }
    if (local.empty()) {
        error_ = "no local ICE socket";
        return;
    }
    // The IDs are joined with commas, the form SESSION_MANAGER takes, so a client can try each in
    // turn.
    char* ids = IceComposeNetworkIdList(int(local.size()), local.data());
    address_ = QString::fromLocal8Bit(ids);
    std::free(ids);
}

XsmpSessionManager::~XsmpSessionManager() {
    // Clients close first, while the tolerant handlers and the ignored SIGPIPE still apply, since
    // closing may write to a client that is gone. The listening notifiers go before the sockets
    // they watch.
    for (auto& client : clients_) client->Close();
    listenNotifiers_.clear();
    if (listeners_) IceFreeListenObjs(listenerCount_, listeners_);
    IceSetIOErrorHandler(previousIoHandler_);
    IceSetErrorHandler(previousIceError);
    SmsSetErrorHandler(previousSmsError);
    std::signal(SIGPIPE, previousPipeAction);
}

void XsmpSessionManager::Accept(IceListenObj listener) {
    IceAcceptStatus status;
    IceConn ice = IceAcceptConnection(listener, &status);
    // A failed accept adds no Client. After a successful one the ICE handshake is still to come,
    // and it proceeds through Process.
    if (!ice || status != IceAcceptSuccess) return;
    auto client = std::make_unique<Client>();
    client->ice = ice;
    client->notifier =
        std::make_unique<QSocketNotifier>(IceConnectionNumber(ice), QSocketNotifier::Read);
    // The captured raw pointer stays valid because the list owns the Client through a unique_ptr:
    // growing the list moves the pointer, not the Client.
    QObject::connect(client->notifier.get(), &QSocketNotifier::activated, client->notifier.get(),
                     [this, c = client.get()] { Process(*c); });
    clients_.push_back(std::move(client));
}

void XsmpSessionManager::Process(Client& client) {
    // The connection may already have been closed when a notification arrives.
    if (!client.ice) return;
    // The manager waits for no reply, so it passes no reply data.
    switch (IceProcessMessages(client.ice, nullptr, nullptr)) {
        case IceProcessMessagesSuccess:
            // A callback may have closed the client meanwhile, hence the null check; a rejected
            // handshake is closed here since no session can follow.
            if (client.ice && IceConnectionStatus(client.ice) == IceConnectRejected) client.Close();
            break;
        case IceProcessMessagesIOError:
            client.Close();
            break;
        case IceProcessMessagesConnectionClosed:
            // Closed from a callback and already freed by libICE.
            client.notifier->setEnabled(false);
            client.ice = nullptr;
            client.sms = nullptr;
            break;
    }
}

// Closing clears the XSMP pointer, so ended clients drop out here. The returned pointers stay
// valid because clients are not removed from the list while the manager lives.
std::vector<XsmpSessionManager::Client*> XsmpSessionManager::Registered() const {
    std::vector<Client*> registered;
    for (const auto& client : clients_)
        if (client->sms && client->registered) registered.push_back(client.get());
    return registered;
}

bool XsmpSessionManager::WaitForClient(int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            // Tests whether a result exists, not what it is: a first save that failed also ends
            // the wait.
            for (Client* client : Registered())
                if (client->saved) return true;
            return false;
        },
        timeoutMs);
}

void XsmpSessionManager::SaveYourself(bool shutdown, bool fast) {
    for (Client* client : Registered()) {
        // Cleared before the request, so that WaitForSaveDone cannot take the previous save's
        // answer for this one.
        client->saved.reset();
        SmsSaveYourself(client->sms, SmSaveBoth, shutdown ? True : False, SmInteractStyleAny,
                        fast ? True : False);
    }
}

bool XsmpSessionManager::WaitForSaveDone(int timeoutMs) {
    bool all = true;
    const bool answered = QTest::qWaitFor(
        [&] {
            const std::vector<Client*> registered = Registered();
            // Recomputed on each poll. With nobody registered the wait ends at once and the result
            // is false, as happens when the only client vanishes during its save. With two clients
            // answering true and false, the wait also ends, again with false.
            all = !registered.empty();
            for (Client* client : registered) {
                if (!client->saved) return false;
                all = all && *client->saved;
            }
            return true;
        },
        timeoutMs);
    return answered && all;
}

void XsmpSessionManager::ShutdownCancelled() {
    for (Client* client : Registered()) SmsShutdownCancelled(client->sms);
}

void XsmpSessionManager::Die() {
    for (Client* client : Registered()) SmsDie(client->sms);
}

QList<QByteArray> XsmpSessionManager::Property(const QByteArray& name) const {
    // The first registered client that has the property wins, in the order the connections were
    // accepted. An unknown name gives an empty list.
    for (Client* client : Registered())
        if (client->properties.contains(name)) return client->properties.value(name).values;
    return {};
}
