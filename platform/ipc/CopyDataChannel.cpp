#include "CopyDataChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "CopyDataConnection.h"

namespace {

constexpr int kHashChars = 40;  // SHA-1 in hex
constexpr char kAck = '\x01';
// Clients accepted per wake-up, so those already held are read between batches.
constexpr int kAcceptBatch = 16;
// How soon accepting is tried again after it stopped for want of a descriptor.
constexpr int kAcceptRetryMs = 100;

bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Makes (or accepts) a folder only we can enter: a real directory, ours, mode 0700.
bool EnsurePrivateFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

bool FitsSocketPath(const QByteArray& folder) {
    return folder.size() + 1 + kHashChars < int(sizeof(sockaddr_un::sun_path));
}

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

bool SocketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = path.toLocal8Bit();
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof(address.sun_path))) return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

int NewSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Connects a new non-blocking socket to path: the descriptor, or -1 with errno set.
int ConnectTo(const QString& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = NewSocket();
    if (fd < 0) return -1;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool PeerIsUs(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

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
    : QObject(parent), className_(className), title_(title), retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(kAcceptRetryMs);
    connect(retry_, &QTimer::timeout, this, &CopyDataServer::ResumeAccepting);
}

CopyDataServer::~CopyDataServer() {
    Close();
    // A connection whose handler is running (this server may be destroyed from inside it)
    // outlives the server until its handler returns; the others go with it.
    for (const auto& connection : connections_) {
        if (connection && connection->InHandler()) {
            connection->setParent(nullptr);
            connection->Drop();
        }
    }
}

bool CopyDataServer::Listen() {
    if (IsListening()) return true;
    path_ = CopyDataEndpoint(className_, title_);
    sockaddr_un address;
    if (path_.isEmpty() || !SocketAddress(path_, address)) return false;

    struct stat st {};
    if (::lstat(address.sun_path, &st) == 0) {
        // A live owner accepts the connection; a crashed one left a dead socket behind.
        if (!S_ISSOCK(st.st_mode)) return false;
        const int probe = ConnectTo(path_);
        const bool alive = probe >= 0 || errno == EAGAIN;
        if (probe >= 0) ::close(probe);
        if (alive) return false;
        ::unlink(address.sun_path);
    }

    const int fd = NewSocket();
    if (fd < 0) return false;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    if (::chmod(address.sun_path, 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    pending_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(pending_, &QSocketNotifier::activated, this, &CopyDataServer::AcceptPending);
    return true;
}

void CopyDataServer::Close() {
    if (!IsListening()) return;
    retry_->stop();
    delete pending_;
    pending_ = nullptr;
    ::close(listenFd_);
    listenFd_ = -1;
    ::unlink(path_.toLocal8Bit().constData());
}

int CopyDataServer::ClientCount() const {
    return int(std::count_if(connections_.begin(), connections_.end(),
                             [](const auto& c) { return c && c->IsOpen(); }));
}

bool CopyDataServer::IsAccepting() const {
    return pending_ && pending_->isEnabled();
}

void CopyDataServer::Prune() {
    std::erase_if(connections_, [](const auto& c) { return c.isNull() || !c->IsOpen(); });
}

namespace {
bool IsIdle(const QPointer<CopyDataConnection>& connection) {
    return connection && connection->IsOpen() && !connection->InHandler();
}
}  // namespace

bool CopyDataServer::HasIdle() const {
    return std::any_of(connections_.begin(), connections_.end(), IsIdle);
}

void CopyDataServer::DropOldestIdle() {
    // Held in the order they came.
    const auto oldest = std::find_if(connections_.begin(), connections_.end(), IsIdle);
    if (oldest == connections_.end()) return;
    (*oldest)->Drop();
    connections_.erase(oldest);
}

// The listening socket is level-triggered: while a client waits that cannot be taken,
// its notifier must be off, or it fires again at once and the loop spins.
void CopyDataServer::PauseAccepting() {
    if (!pending_) return;
    pending_->setEnabled(false);
    retry_->start();
}

void CopyDataServer::ResumeAccepting() {
    if (!pending_ || pending_->isEnabled()) return;
    retry_->stop();
    pending_->setEnabled(true);
}

void CopyDataServer::AcceptPending() {
    Prune();
    for (int attempt = 0; attempt < kAcceptBatch; ++attempt) {
        const bool full = int(connections_.size()) >= kMaxClients;
        if (full && !HasIdle()) {
            PauseAccepting();  // every held client is being served
            return;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED) continue;
            // No descriptor free: the waiting client stays queued until one comes free.
            if (OutOfDescriptors(error)) PauseAccepting();
            return;  // or nothing more pending
        }
        if (!PeerIsUs(fd)) {
            ::close(fd);
            continue;
        }
        if (full) DropOldestIdle();
        auto* connection = new CopyDataConnection(fd, kMaxCopyData, kIdleTimeoutMs, this);
        // The server may be gone by the time a frame arrives, or during its handler.
        connection->OnFrame = [server = QPointer<CopyDataServer>(this)](const QByteArray& data) {
            if (!server) return;
            const auto handler = server->OnCopyData;
            if (handler) handler(data);
        };
        // A client that goes leaves room for a waiting one.
        connect(connection, &QObject::destroyed, this, &CopyDataServer::ResumeAccepting);
        connections_.emplace_back(connection);
    }
}

namespace {
// A connection to the window's endpoint for data, or -1 when there is none or data is too
// large; found tells whether the window exists.
int ConnectForSend(const std::string& className, const std::string& title, const QByteArray& data,
                   bool* found) {
    if (found) *found = false;
    const QString path = CopyDataEndpoint(className, title);
    if (path.isEmpty()) return -1;
    const int fd = ConnectTo(path);
    if (fd < 0) {
        // A full backlog still means the window exists; it is just not answering now.
        if (errno == EAGAIN && found) *found = true;
        return -1;
    }
    if (found) *found = true;
    if (data.size() > kMaxCopyData) {
        ::close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

bool SendCopyData(const std::string& className, const std::string& title, const QByteArray& data,
                  int timeoutMs, bool* found) {
    const int fd = ConnectForSend(className, title, data, found);
    if (fd < 0) return false;

    const QByteArray frame = Frame(data);
    qsizetype written = 0;
    bool acked = false;
    bool over = false;
    QEventLoop loop;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QSocketNotifier writable(fd, QSocketNotifier::Write);
    const auto finish = [&] {
        over = true;
        readable.setEnabled(false);
        writable.setEnabled(false);
        loop.quit();
    };
    const auto writeSome = [&] {
        while (written < frame.size()) {
            const ssize_t n = ::send(fd, frame.constData() + written,
                                     size_t(frame.size() - written), MSG_NOSIGNAL);
            if (n > 0) {
                written += n;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else if (errno != EINTR) {
                finish();
                return;
            }
        }
        writable.setEnabled(written < frame.size());
    };
    QObject::connect(&writable, &QSocketNotifier::activated, &loop, writeSome);
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        acked = n == 1 && byte == kAck;
        finish();
    });
    writeSome();

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, finish);
    deadline.start(timeoutMs);
    // Like a sent message: incoming messages (a reply to this one) are served meanwhile.
    while (!over) loop.exec(QEventLoop::ExcludeUserInputEvents);
    ::close(fd);
    return acked;
}

bool SendCopyDataBlocking(const std::string& className, const std::string& title,
                          const QByteArray& data, int timeoutMs, bool* found) {
    const int fd = ConnectForSend(className, title, data, found);
    if (fd < 0) return false;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto remainingMs = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return int(std::max<long long>(0, left.count()));
    };
    // Waits for fd to become ready for events; false on timeout or a broken connection.
    const auto await = [&](short events) {
        for (;;) {
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, remainingMs());
            if (n > 0) return (p.revents & events) != 0 || (p.revents & POLLHUP) == 0;
            if (n == 0 || errno != EINTR) return false;
        }
    };

    const QByteArray frame = Frame(data);
    qsizetype written = 0;
    bool acked = false;
    while (written < frame.size()) {
        const ssize_t n =
            ::send(fd, frame.constData() + written, size_t(frame.size() - written), MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!await(POLLOUT)) break;
        } else if (errno != EINTR) {
            break;
        }
    }
    while (written == frame.size() && await(POLLIN)) {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        acked = n == 1 && byte == kAck;
        break;
    }
    ::close(fd);
    return acked;
}
