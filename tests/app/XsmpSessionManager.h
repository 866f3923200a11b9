#pragma once
// A small X session manager for tests: it listens on local ICE sockets, speaks XSMP to the
// programs a test starts with SESSION_MANAGER=Address(), and runs on the test's Qt event
// loop. It registers every client, grants interaction at once, keeps the properties the
// clients set, and records how each save ended; the test decides when to ask for a save,
// cancel a shutdown or end the session.
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;
struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

class XsmpSessionManager {
  public:
    XsmpSessionManager();
    ~XsmpSessionManager();
    XsmpSessionManager(const XsmpSessionManager&) = delete;
    XsmpSessionManager& operator=(const XsmpSessionManager&) = delete;

    // The value for SESSION_MANAGER; empty when listening failed (Error() says why).
    QString Address() const { return address_; }
    QString Error() const { return error_; }

    // A client has registered and finished the save every new client is asked for.
    bool WaitForClient(int timeoutMs);
    // Asks every registered client to save its state (both global and local), interaction
    // allowed; with shutdown the session is ending unless cancelled.
    void SaveYourself(bool shutdown, bool fast);
    // Every registered client answered the last save; true when all of them succeeded.
    bool WaitForSaveDone(int timeoutMs);
    void ShutdownCancelled();
    void Die();
    // A property a registered client set, by its name (SmProgram, SmRestartCommand...).
    QList<QByteArray> Property(const QByteArray& name) const;

  private:
    struct Client;
    struct Callbacks;  // libSM's callbacks, which reach the clients' state
    friend struct Callbacks;

    void Accept(_IceListenObj* listener);
    void Process(Client& client);
    std::vector<Client*> Registered() const;

    int listenerCount_ = 0;
    _IceListenObj** listeners_ = nullptr;
    std::vector<std::unique_ptr<QSocketNotifier>> listenNotifiers_;
    std::vector<std::unique_ptr<Client>> clients_;
    QString address_;
    QString error_;
    void (*previousIoHandler_)(_IceConn*) = nullptr;
};
