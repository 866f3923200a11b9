#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "CopyDataChannel.h"

namespace {

constexpr int kTimeoutMs = 3000;

// A player-like window that answers every message with "re:" + message to the reply
// window, from inside its handler.
struct CopyDataWindows : ::testing::Test {
    CopyDataServer player{kPlayerWindowClass, kPlayerWindowTitle};
    CopyDataServer replyWindow{"ReplyClass", "reply title"};
    std::vector<QByteArray> received;
    std::vector<QByteArray> replies;

    void SetUp() override {
        player.OnCopyData = [this](const QByteArray& data) {
            received.push_back(data);
            SendCopyData("ReplyClass", "reply title", "re:" + data, kTimeoutMs);
        };
        replyWindow.OnCopyData = [this](const QByteArray& data) { replies.push_back(data); };
        ASSERT_TRUE(player.Listen());
        ASSERT_TRUE(replyWindow.Listen());
    }

    // A full request and reply still work: nothing before it blocked the player.
    void ExpectRoundTrip(const QByteArray& message) {
        const auto before = received.size();
        EXPECT_TRUE(SendCopyData(kPlayerWindowClass, kPlayerWindowTitle, message, kTimeoutMs));
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back(), message);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.back(), "re:" + message);
    }

    std::unique_ptr<QLocalSocket> RawClient() {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(player.Path());
        EXPECT_TRUE(socket->waitForConnected(kTimeoutMs));
        return socket;
    }
};

TEST_F(CopyDataWindows, ReplyArrivesBeforeSendReturns) {
    const QByteArray binary("REQUEST\0with NUL", 16);
    ExpectRoundTrip(binary);
    EXPECT_EQ(replies.size(), 1u);
    ExpectRoundTrip(QByteArray());  // an empty message is still a message
}

TEST_F(CopyDataWindows, LargestMessageAcceptedLargerRefused) {
    const QByteArray largest(kMaxCopyData - 3, 'x');  // "re:" + it still fits the reply
    ExpectRoundTrip(largest);
    bool found = false;
    EXPECT_FALSE(SendCopyData(kPlayerWindowClass, kPlayerWindowTitle,
                              QByteArray(kMaxCopyData + 1, 'x'), kTimeoutMs, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(CopyDataWindows, MissingWindowIsNotFound) {
    bool found = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SendCopyData("NoSuchClass", "Tunewick", "hello", kTimeoutMs, &found));
    EXPECT_FALSE(found);
    EXPECT_LT(clock.elapsed(), kTimeoutMs);  // found out at once, not by waiting
    player.Close();
    EXPECT_FALSE(SendCopyData(kPlayerWindowClass, kPlayerWindowTitle, "hello", kTimeoutMs, &found));
    EXPECT_FALSE(found);
}

TEST_F(CopyDataWindows, SilentClientIsDroppedWithoutBlocking) {
    auto silent = RawClient();
    ExpectRoundTrip("while a client says nothing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return silent->state() == QLocalSocket::UnconnectedState; },
                                CopyDataServer::kIdleTimeoutMs + kTimeoutMs));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(CopyDataWindows, BadClientsAreIgnoredWithoutHarm) {
    QByteArray oversized(4, '\0');
    qToLittleEndian<quint32>(kMaxCopyData + 1, oversized.data());
    oversized += QByteArray(100, 'x');
    QByteArray truncated(4, '\0');
    qToLittleEndian<quint32>(1000, truncated.data());
    truncated += QByteArray(10, 'x');
    struct Case {
        const char* what;
        QByteArray bytes;
        bool vanish;  // the client goes away instead of waiting to be dropped
    } cases[] = {
        {"1 MB of garbage", QByteArray(1 << 20, '\xff'), false},
        {"size over the cap", oversized, false},
        {"frame cut short, client vanishes", truncated, true},
        {"half a size field, client vanishes", QByteArray(2, '\x01'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto client = RawClient();
        client->write(c.bytes);
        if (c.vanish) {
            client->flush();
            client->abort();
        } else {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return client->state() == QLocalSocket::UnconnectedState; }, kTimeoutMs));
        }
        EXPECT_TRUE(received.empty());
    }
    ExpectRoundTrip("still serving");
}

TEST_F(CopyDataWindows, LiveWindowKeepsItsName) {
    CopyDataServer rival(kPlayerWindowClass, kPlayerWindowTitle);
    rival.OnCopyData = [](const QByteArray&) { ADD_FAILURE() << "rival got a message"; };
    EXPECT_FALSE(rival.Listen());
    ExpectRoundTrip("still mine");
}

// A raw client that connects and says nothing; -1 when it could not connect.
int IdleClient(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server closed this client's connection.
bool Dropped(int fd) {
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

double CpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

TEST_F(CopyDataWindows, IdleCrowdIsCappedOldestFirst) {
    constexpr int kCrowd = 3 * CopyDataServer::kMaxClients;
    QElapsedTimer clock;
    clock.start();
    std::vector<int> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(IdleClient(player.Path()));
        ASSERT_GE(crowd.back(), 0);
    }
    ExpectRoundTrip("through the crowd");
    EXPECT_LE(player.ClientCount(), CopyDataServer::kMaxClients);
    // Well before the idle timeout, only the newest of the crowd are still held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.ClientCount() > 0; }, kTimeoutMs));
    const auto held = [&] {
        int n = 0;
        for (int fd : crowd) n += Dropped(fd) ? 0 : 1;
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return held() <= CopyDataServer::kMaxClients; },
                                CopyDataServer::kIdleTimeoutMs / 2));
    EXPECT_TRUE(Dropped(crowd.front()));
    if (clock.elapsed() < CopyDataServer::kIdleTimeoutMs) {
        EXPECT_FALSE(Dropped(crowd.back()));
    }
    for (int fd : crowd) ::close(fd);
}

// With every descriptor in use, a waiting client cannot be taken: the server must stop
// watching the listening socket (level-triggered, it would wake the loop at once, for
// ever) and take the client once a descriptor comes free.
TEST_F(CopyDataWindows, NoSpinWhileOutOfDescriptors) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    std::vector<int> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(IdleClient(player.Path()));
        ASSERT_GE(waiting.back(), 0);
    }
    // Use up the rest: a lower soft limit keeps the count small.
    rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, rlim_t(waiting.back()) + 64);
    std::vector<int> filler;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    for (int fd; (fd = ::dup(waiting.front())) >= 0;) filler.push_back(fd);

    QTest::qWait(50);
    // A plain event loop, as the player runs (qWait sleeps between its rounds).
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    const double before = CpuMs();
    loop.exec();
    const double spent = CpuMs() - before;
    EXPECT_FALSE(player.IsAccepting());
    EXPECT_EQ(player.ClientCount(), 0);
    // Idle, it takes a few milliseconds; spinning, all the processor it is given.
    EXPECT_LT(spent, 50.0) << "the event loop spun while no descriptor was free";

    ::close(filler.back());
    filler.pop_back();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.ClientCount() == 1; }, kTimeoutMs));
    for (int fd : filler) ::close(fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ExpectRoundTrip("after the shortage");
    for (int fd : waiting) ::close(fd);
}

TEST(CopyDataChannel, StaleSocketOfACrashedWindowIsReplaced) {
    const QString path = CopyDataEndpoint("Crashed", "window");
    ASSERT_FALSE(path.isEmpty());
    // What a crash leaves: a bound socket file nobody listens on.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    bool found = true;
    EXPECT_FALSE(SendCopyData("Crashed", "window", "x", kTimeoutMs, &found));
    EXPECT_FALSE(found);

    CopyDataServer server("Crashed", "window");
    QByteArray got;
    server.OnCopyData = [&](const QByteArray& data) { got = data; };
    ASSERT_TRUE(server.Listen());
    EXPECT_TRUE(SendCopyData("Crashed", "window", "back", kTimeoutMs));
    EXPECT_EQ(got, "back");
}

// The window may go away while it handles a message (the user exits from a message box
// the handler shows): the sender is released and nothing touches the dead server.
TEST(CopyDataChannel, ServerDestroyedInsideItsHandler) {
    auto server = std::make_unique<CopyDataServer>("Closing", "window");
    ASSERT_TRUE(server->Listen());
    const QString path = server->Path();
    int calls = 0;
    server->OnCopyData = [&](const QByteArray&) {
        ++calls;
        server.reset();
        QTest::qWait(10);  // a nested loop, as a message box runs
    };
    bool found = false;
    SendCopyData("Closing", "window", "bye", kTimeoutMs, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(server);
    EXPECT_FALSE(QFileInfo::exists(path));  // a closed window leaves no socket behind
    QTest::qWait(10);
    EXPECT_FALSE(SendCopyData("Closing", "window", "again", kTimeoutMs, &found));
    EXPECT_FALSE(found);
}

TEST(CopyDataChannel, EndpointsArePrivateAndNamedSafely) {
    const QString a = CopyDataEndpoint("ab", "c");
    const QString b = CopyDataEndpoint("a", "bc");
    const QString odd = CopyDataEndpoint("../../etc", std::string("/\0\n|x", 5));
    EXPECT_NE(a, b);
    const QFileInfo folder(QFileInfo(a).path());
    EXPECT_EQ(QFileInfo(odd).path(), folder.filePath());
    EXPECT_EQ(folder.filePath(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tunewick");
    EXPECT_EQ(QFileInfo(a).fileName().size(), 40);
    struct stat st {};
    ASSERT_EQ(::stat(folder.filePath().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    CopyDataServer server("ab", "c");
    ASSERT_TRUE(server.Listen());
    ASSERT_EQ(::stat(a.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(CopyDataChannel, WithoutRuntimeFolderFallsBackToPrivateTempFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString path = CopyDataEndpoint("Fallback", "x");
    qputenv("XDG_RUNTIME_DIR", saved);
    const QString folder = QFileInfo(path).path();
    EXPECT_EQ(folder, QDir::tempPath() + "/tunewick-" + QString::number(::geteuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

}  // namespace
