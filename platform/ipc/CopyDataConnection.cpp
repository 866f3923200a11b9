#include "CopyDataConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <cerrno>

namespace {
constexpr char kAck = '\x01';
constexpr int kHeaderSize = 4;
}  // namespace

CopyDataConnection::CopyDataConnection(int fd, int maxData, int idleMs, QObject* parent)
    : QObject(parent),
      fd_(fd),
      maxData_(maxData),
      readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
      idle_(new QTimer(this)) {
    connect(readable_, &QSocketNotifier::activated, this, &CopyDataConnection::ReadSome);
    idle_->setSingleShot(true);
    connect(idle_, &QTimer::timeout, this, &CopyDataConnection::Drop);
    idle_->start(idleMs);
}

CopyDataConnection::~CopyDataConnection() {
    if (fd_ >= 0) ::close(fd_);
}

void CopyDataConnection::Drop() {
    if (fd_ < 0) return;
    readable_->setEnabled(false);
    idle_->stop();
    ::close(fd_);
    fd_ = -1;
    deleteLater();
}

void CopyDataConnection::ReadSome() {
    // Reads no further than the frame: whatever a client sends beyond it stays unread.
    qsizetype want = kHeaderSize - buffer_.size();
    if (want <= 0) {
        const quint32 size = qFromLittleEndian<quint32>(buffer_.constData());
        want = kHeaderSize + qsizetype(size) - buffer_.size();
    }
    const qsizetype had = buffer_.size();
    buffer_.resize(had + want);
    const ssize_t n = ::recv(fd_, buffer_.data() + had, size_t(want), 0);
    buffer_.resize(had + (n > 0 ? n : 0));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Drop();  // the client went away or broke the connection
        return;
    }
    if (buffer_.size() < kHeaderSize) return;
    const quint32 size = qFromLittleEndian<quint32>(buffer_.constData());
    if (size > quint32(maxData_)) {
        Drop();
        return;
    }
    if (buffer_.size() < kHeaderSize + qsizetype(size)) return;

    // The handler may run nested event loops (a reply, a message box): this connection
    // must neither time out nor be read again meanwhile.
    readable_->setEnabled(false);
    idle_->stop();
    const QByteArray data = buffer_.mid(kHeaderSize);
    QPointer<CopyDataConnection> self(this);
    const auto handler = OnFrame;
    inHandler_ = true;
    if (handler) handler(data);
    if (!self) return;
    inHandler_ = false;
    if (fd_ < 0) return;
    ::send(fd_, &kAck, 1, MSG_NOSIGNAL);
    Drop();
}
