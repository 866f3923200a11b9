/*
 * Carries one block of bytes from a sender to a listening process over a local socket and confirms
 * its receipt. Both sides compute the same socket path from class name and title through
 * CopyDataEndpoint. The sender writes a length and the data; the server waits until the whole
 * frame is there, runs OnCopyData and only then answers with kAck. SendCopyData waits for that
 * byte in an event loop of its own, until a disconnect, an error or the deadline ends the wait.
 */
#include "CopyDataChannel.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>
#include <cerrno>

namespace {

constexpr int kHashChars = 40;  // SHA-1 in hex
constexpr char kAck = '\x01';

// Makes (or accepts) a folder only we can enter: a real directory, ours, mode 0700.
bool EnsurePrivateFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    // lstat does not follow links, so a symbolic link at this path fails the directory test below,
    // even when it points to a folder of ours.
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

// Counts the '/' and the hash; the strict comparison leaves a byte for the closing NUL. With a
// 108-byte sun_path a folder may have 66 bytes: 66 + 1 + 40 = 107.
bool FitsSocketPath(const QByteArray& folder) {
    return folder.size() + 1 + kHashChars < int(sizeof(sockaddr_un::sun_path));
}

// Prefers the runtime folder and falls back to a per-user one under the temporary path. Sender and
// server meet only if both arrive at the same choice, so the two must see the same environment.
// Empty when neither folder can be used.
QByteArray EndpointFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        const QByteArray folder = runtime + "/tunewick";
        if (FitsSocketPath(folder) && EnsurePrivateFolder(folder)) return folder;
    }
    const QByteArray folder =
        QDir::tempPath().toLocal8Bit() + "/tunewick-" + QByteArray::number(::geteuid());
    if (FitsSocketPath(folder) && EnsurePrivateFolder(folder)) return folder;
    return {};
}

// Puts the size in front as four little-endian bytes: "abc" becomes 03 00 00 00 61 62 63.
// ReadFrame relies on this layout.
QByteArray Frame(const QByteArray& data) {
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), frame.data());
    return frame + data;
}

}  // namespace

QString CopyDataEndpoint(const std::string& className, const std::string& title) {
    const QByteArray folder = EndpointFolder();
    if (folder.isEmpty()) return {};
    // The class length keeps ("ab", "c") and ("a", "bc") apart.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(qulonglong(className.size())) + ':');
    hash.addData(QByteArrayView(className.data(), qsizetype(className.size())));
    hash.addData(QByteArrayView(title.data(), qsizetype(title.size())));
    return QString::fromLocal8Bit(folder + '/' + hash.result().toHex());
}

CopyDataServer::CopyDataServer(const std::string& className, const std::string& title,
                               QObject* parent)
    : QObject(parent), className_(className), title_(title) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &CopyDataServer::AcceptPending);
}

CopyDataServer::~CopyDataServer() {
    Close();
}

bool CopyDataServer::Listen() {
    if (server_.isListening()) return true;
    path_ = CopyDataEndpoint(className_, title_);
    if (path_.isEmpty()) return false;
    if (QFileInfo::exists(path_)) {
        // A live owner accepts the connection; a crashed one left a dead file behind.
        QLocalSocket probe;
        probe.connectToServer(path_);
        const bool alive =
            probe.state() == QLocalSocket::ConnectedState ||
            (probe.state() == QLocalSocket::ConnectingState && probe.waitForConnected(500));
        probe.abort();
        if (alive) return false;
        // The leftover file would make listen fail with the address in use.
        QLocalServer::removeServer(path_);
    }
    return server_.listen(path_);
}

void CopyDataServer::Close() {
    if (server_.isListening()) server_.close();
}

void CopyDataServer::AcceptPending() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) Serve(socket);
}

void CopyDataServer::Serve(QLocalSocket* socket) {
    // Holds the frame at most; anything a client sends beyond it stays in the kernel.
    socket->setReadBufferSize(4 + kMaxCopyData);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // As a child of the socket the timer dies with it, and ReadFrame finds it there to stop it.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    connect(idle, &QTimer::timeout, socket, &QLocalSocket::abort);
    idle->start(kIdleTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrame(socket); });
    // Bytes that came in before the connect above may bring no further readyRead, so they are
    // looked at now.
    if (socket->bytesAvailable() > 0) ReadFrame(socket);
}

// Runs again on each readyRead until the frame is complete. The length is only peeked at, so a
// call that returns early leaves the buffer as it was for the next one.
void CopyDataServer::ReadFrame(QLocalSocket* socket) {
    if (socket->bytesAvailable() < 4) return;
    uchar head[4];
    socket->peek(reinterpret_cast<char*>(head), 4);
    const quint32 size = qFromLittleEndian<quint32>(head);
    // Refused before waiting: a larger frame would never fit into the limited read buffer, and the
    // wait below could not be met.
    if (size > quint32(kMaxCopyData)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(size)) return;
    socket->skip(4);
    const QByteArray data = socket->read(size);

    // The handler may run nested event loops (a reply, a message box): this connection
    // must neither time out nor be read again meanwhile.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    for (QTimer* timer : socket->findChildren<QTimer*>()) timer->stop();
    // Becomes null if the socket is deleted while the handler runs, for instance together with the
    // server. After the handler neither this object nor the raw pointer may be used without that
    // check.
    QPointer<QLocalSocket> guard(socket);
    const auto handler = OnCopyData;  // the handler may destroy this server
    if (handler) handler(data);
    if (!guard) return;
    if (guard->state() == QLocalSocket::ConnectedState) {
        guard->write(&kAck, 1);
        // Closes only after the pending byte has been written; abort would discard it.
        guard->disconnectFromServer();
    } else {
        guard->deleteLater();
    }
}

// Returns true only once the ack has arrived. found tells the failures apart: it stays false when
// there is no endpoint or nobody listens, and is true when a server was reached but the data is
// too large or no ack came in time.
bool SendCopyData(const std::string& className, const std::string& title, const QByteArray& data,
                  int timeoutMs, bool* found) {
    if (found) *found = false;
    const QString path = CopyDataEndpoint(className, title);
    if (path.isEmpty()) return false;

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.state() == QLocalSocket::UnconnectedState) return false;  // no such window
    if (found) *found = true;
    if (data.size() > kMaxCopyData) return false;

    QEventLoop loop;
    bool acked = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        char byte = 0;
        if (socket.read(&byte, 1) == 1 && byte == kAck) acked = true;
        loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::connected, &socket,
                     [&] { socket.write(Frame(data)); });
    // The connection may already stand when connectToServer returns, and then the connected signal
    // has passed before the lambda was attached. Otherwise the lambda writes, so the frame goes
    // out once.
    if (socket.state() == QLocalSocket::ConnectedState) socket.write(Frame(data));

    deadline.start(timeoutMs);
    // Like a sent message: incoming messages (a reply to this one) are served meanwhile.
    while (!acked && deadline.isActive() && socket.state() != QLocalSocket::UnconnectedState)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // A disconnect can end the loop while the ack still lies unread in the buffer.
    if (!acked && socket.bytesAvailable() > 0) {
        char byte = 0;
        acked = socket.read(&byte, 1) == 1 && byte == kAck;
    }
    socket.abort();
    return acked;
}
