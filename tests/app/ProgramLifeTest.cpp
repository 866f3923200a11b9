// The real program's life: termination signals run the normal close, and a second start
// hands its playlist to the running player instead of opening another window.
#include <gtest/gtest.h>
#include <signal.h>

#include <QLibraryInfo>
#include <QStandardPaths>

#include "PlayerProcess.h"
#include "PrivateBus.h"

namespace {

class ProgramLife : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable()); }
    void TearDown() override {
        KillIfRunning(first_);
        KillIfRunning(second_);
    }

    PlayerHome home_;
    QProcess first_;
    QProcess second_;
};

TEST_F(ProgramLife, TerminationSignalsWriteTheConfigurationAndExitZero) {
    PrivateBus bus;
    if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    home_.Env().insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    const struct {
        int signal;
        double volume;
        const char* written;
    } cases[] = {
        {SIGTERM, 0.3, "VOL=7\r\n"},
        {SIGINT, 0.8, "VOL=2\r\n"},
        {SIGHUP, 1.0, "VOL=0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        home_.WriteConfig("VOL=5\r\n");
        home_.Start(first_, "tunewick", {});
        ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();
        ASSERT_TRUE(bus.SetVolume(c.volume));
        ::kill(static_cast<pid_t>(first_.processId()), c.signal);
        EXPECT_TRUE(EndsWithZero(first_))
            << first_.exitCode() << " " << first_.readAllStandardError().data();
        EXPECT_TRUE(home_.Config().contains(c.written)) << home_.Config().data();
    }
}

// A signal while the first start's box waits for an answer still ends the program
// normally: the box goes as if cancelled and the new configuration is written.
TEST_F(ProgramLife, TerminationSignalDuringTheFirstStartBoxExitsZero) {
    ASSERT_TRUE(QFile::remove(home_.ConfigPath()));
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(first_.waitForStarted(5000));
    QTest::qWait(1000);
    ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
    EXPECT_TRUE(EndsWithZero(first_))
        << first_.exitCode() << " " << first_.readAllStandardError().data();
    EXPECT_TRUE(home_.Config().contains("VOL=")) << home_.Config().data();
}

// The X server going away closes the player as its Exit button does.
TEST_F(ProgramLife, LostDisplayWritesTheConfigurationAndExitsZero) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    PrivateBus bus;
    if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess server;
    const QString display = StartXvfb(server);
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().data();

    home_.WriteConfig("VOL=5\r\n");
    home_.Env().insert("QT_QPA_PLATFORM", "xcb");
    home_.Env().insert("DISPLAY", display);
    home_.Env().insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();
    ASSERT_TRUE(bus.SetVolume(0.6));
    server.kill();
    server.waitForFinished(10000);
    EXPECT_TRUE(EndsWithZero(first_))
        << first_.exitCode() << " " << first_.readAllStandardError().data();
    EXPECT_TRUE(home_.Config().contains("VOL=4\r\n")) << home_.Config().data();
}

// The same while the first start's box is still up: the form is not made yet, and its
// configuration is written all the same.
TEST_F(ProgramLife, LostDisplayUnderTheFirstStartBoxWritesTheConfiguration) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
    QProcess server;
    const QString display = StartXvfb(server);
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().data();
    ASSERT_TRUE(QFile::remove(home_.ConfigPath()));
    home_.Env().insert("QT_QPA_PLATFORM", "xcb");
    home_.Env().insert("DISPLAY", display);
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(first_.waitForStarted(5000));
    QTest::qWait(2000);  // the box is up
    server.kill();
    server.waitForFinished(10000);
    EXPECT_TRUE(EndsWithZero(first_))
        << first_.exitCode() << " " << first_.readAllStandardError().data();
    EXPECT_TRUE(home_.Config().contains("VOL=0\r\n")) << home_.Config().data();
}

TEST_F(ProgramLife, SecondStartHandsItsPlaylistToTheRunningPlayer) {
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();
    EXPECT_EQ(home_.Query("TRACK_PATH"), "REQUESTED::_TRACK_PATH");

    // A relative path, from another working folder: the running player gets it whole.
    QDir().mkpath(home_.Path("lists"));
    PlayerHome::WriteFile(home_.Path("lists/other.m3u"),
                          "#EXTM3U\r\n#EXTINF:1,one\r\none.ogg\r\n#EXTINF:1,two\r\ntwo.ogg\r\n");
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick", {"other.m3u"}, &out, &err, 20000, home_.Path("lists")), 0)
        << err.data();
    const QByteArray expected = "REQUESTED::_TRACK_PATH " + home_.Path("lists/one.ogg").toUtf8();
    EXPECT_TRUE(QTest::qWaitFor([&] { return home_.Query("TRACK_PATH") == expected; }, 10000))
        << home_.Query("TRACK_PATH").data();

    // Without a playlist the second start only raises the window: the list stays.
    EXPECT_EQ(home_.Run("tunewick", {}, &out, &err), 0) << err.data();
    EXPECT_EQ(home_.Query("TRACK_PATH"), expected);
    EXPECT_EQ(first_.state(), QProcess::Running);

    // --new-instance keeps a second player running beside the first.
    home_.Start(second_, "tunewick", {"--new-instance", "lists/other.m3u"});
    ASSERT_TRUE(second_.waitForStarted(5000));
    QTest::qWait(1500);
    EXPECT_EQ(second_.state(), QProcess::Running) << second_.readAllStandardError().data();
    EXPECT_EQ(home_.Query("TRACK_PATH"), expected);

    for (QProcess* p : {&second_, &first_}) {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        EXPECT_TRUE(EndsWithZero(*p)) << p->readAllStandardError().data();
    }
}

bool WaylandPluginInstalled() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
    return !platforms.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
}

// A headless Weston on a socket of the player's runtime folder; the player's environment
// points at it. A killed compositor leaves its socket file behind: each gets its own name.
class Weston {
  public:
    static QString Missing() {
        if (QStandardPaths::findExecutable("weston").isEmpty())
            return "weston is not installed (scripts/install-deps.sh)";
        if (!WaylandPluginInstalled()) return "qt6-wayland is not installed";
        return {};
    }

    explicit Weston(PlayerHome& home, const QString& name = "tw-wayland") {
        process_.setProcessEnvironment(home.Env());
        process_.start(
            QStandardPaths::findExecutable("weston"),
            {"--backend=headless-backend.so", "--socket=" + name, "--idle-time=0", "--no-config"});
        const QString socket = home.Env().value("XDG_RUNTIME_DIR") + "/" + name;
        ready_ = QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 20000);
        home.Env().insert("QT_QPA_PLATFORM", "wayland");
        home.Env().insert("WAYLAND_DISPLAY", name);
        home.Env().remove("DISPLAY");
    }
    ~Weston() { Kill(); }

    bool Ready() const { return ready_; }
    QByteArray Errors() { return process_.readAllStandardError(); }
    void Kill() { KillIfRunning(process_, 10000); }

  private:
    QProcess process_;
    bool ready_ = false;
};

// Under a headless Weston the player is a native Wayland client: it starts, answers the
// query tool, plays through MPRIS and quits cleanly, with nothing on the console.
TEST_F(ProgramLife, RunsUnderHeadlessWeston) {
    if (const QString missing = Weston::Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    PrivateBus bus;
    if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    Weston compositor(home_);
    ASSERT_TRUE(compositor.Ready()) << compositor.Errors().data();

    PlayerHome::WriteFile(home_.Path("tone.wav"), ToneWav());
    PlayerHome::WriteFile(home_.Path("tone.m3u"), "#EXTM3U\r\n#EXTINF:2,tone\r\ntone.wav\r\n");
    home_.Env().insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    home_.Start(first_, "tunewick", {"tone.m3u"});
    ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();

    // Next starts the next row: with none chosen yet, the first.
    ASSERT_TRUE(bus.Call("org.mpris.MediaPlayer2.Player", "Next"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return home_.Query("PLAYER_STATUS") == "REQUESTED::_PLAYER_STATUS Playing"; }, 10000))
        << home_.Query("PLAYER_STATUS").data();
    ASSERT_TRUE(bus.Call("org.mpris.MediaPlayer2", "Quit"));
    EXPECT_TRUE(EndsWithZero(first_));
    EXPECT_EQ(first_.readAllStandardOutput(), "");
    // Nothing from the window system; the sound libraries may say that there is no card.
    for (const QByteArray& line : first_.readAllStandardError().split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("ALSA lib ") || line.startsWith("AL lib: "))
            << line.data();
}

// Asked for the maximised state (a title bar's Maximise does that), the fixed-size window
// keeps its size and the compositor keeps the player.
TEST_F(ProgramLife, MaximiseUnderWestonKeepsThePlayer) {
    if (const QString missing = Weston::Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    Weston compositor(home_);
    ASSERT_TRUE(compositor.Ready()) << compositor.Errors().data();
    home_.Env().insert("TUNEWICK_ASK_MAXIMISED", "1");
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();
    QTest::qWait(2000);  // asked half a second after showing
    EXPECT_EQ(first_.state(), QProcess::Running) << first_.readAllStandardError().data();
    EXPECT_FALSE(home_.Query("PLAYER_STATUS").isEmpty());
    ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
    EXPECT_TRUE(EndsWithZero(first_)) << first_.readAllStandardError().data();
}

// The compositor going away closes the player as its Exit button does. The break is seen
// by Wayland's reader thread or by the UI thread, whichever reads first: a few rounds.
TEST_F(ProgramLife, LostCompositorWritesTheConfigurationAndExitsZero) {
    if (const QString missing = Weston::Missing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    PrivateBus bus;
    if (bus.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    home_.Env().insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Weston compositor(home_, "tw-wayland-" + QString::number(round));
        ASSERT_TRUE(compositor.Ready()) << compositor.Errors().data();
        home_.WriteConfig("VOL=5\r\n");
        QProcess player;
        home_.Start(player, "tunewick", {});
        ASSERT_TRUE(home_.WaitUntilAnswering()) << player.readAllStandardError().data();
        ASSERT_TRUE(bus.SetVolume(0.6));
        compositor.Kill();
        EXPECT_TRUE(EndsWithZero(player))
            << player.exitCode() << " " << player.readAllStandardError().data();
        EXPECT_TRUE(home_.Config().contains("VOL=4\r\n")) << home_.Config().data();
    }
}

}  // namespace
