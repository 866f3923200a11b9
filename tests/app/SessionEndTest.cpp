// The end of a desktop session run by a real X session manager: the player writes its
// settings when the session saves, keeps running while a logout may still be cancelled,
// and closes as its Exit button does when the session ends.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "XsmpSessionManager.h"

namespace {

constexpr int kSessionTimeoutMs = 15000;

// The player on its own X server and session bus, registered with a session manager.
class SessionEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable());
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        if (bus_.Address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_FALSE(manager_.Address().isEmpty()) << manager_.Error().toStdString();
        const QString display = StartXvfb(server_);
        ASSERT_FALSE(display.isEmpty()) << server_.readAllStandardError().data();

        home_.Env().insert("QT_QPA_PLATFORM", "xcb");
        home_.Env().insert("DISPLAY", display);
        home_.Env().insert("DBUS_SESSION_BUS_ADDRESS", bus_.Address());
        home_.Env().insert("SESSION_MANAGER", manager_.Address());
        home_.Env().insert("ICEAUTHORITY", home_.Path("ICEauthority"));
        home_.WriteConfig("VOL=5\r\n");
        home_.Start(player_, "tunewick", {});
        ASSERT_TRUE(home_.WaitUntilAnswering()) << player_.readAllStandardError().data();
        ASSERT_TRUE(manager_.WaitForClient(kSessionTimeoutMs))
            << player_.readAllStandardError().data();
    }
    void TearDown() override {
        KillIfRunning(player_);
        KillIfRunning(server_);
    }

    PlayerHome home_;
    PrivateBus bus_;
    XsmpSessionManager manager_;
    QProcess server_;
    QProcess player_;
};

TEST_F(SessionEnd, LogoutWritesTheSettingsAndEndsTheSessionWithStatusZero) {
    EXPECT_TRUE(manager_.Property("Program").value(0).endsWith("tunewick"));

    // A logout begins: the settings are on disk before the player says it has saved, and
    // it goes on running, since another program may still cancel the logout.
    ASSERT_TRUE(bus_.SetVolume(0.6));
    manager_.SaveYourself(true, false);
    ASSERT_TRUE(manager_.WaitForSaveDone(kSessionTimeoutMs));
    EXPECT_TRUE(home_.Config().contains("VOL=4\r\n")) << home_.Config().data();
    manager_.ShutdownCancelled();
    QTest::qWait(500);
    EXPECT_EQ(player_.state(), QProcess::Running) << player_.readAllStandardError().data();
    EXPECT_FALSE(home_.Query("PLAYER_STATUS").isEmpty());

    // The next logout ends the session: saved again, then closed, settings changed in
    // between included.
    ASSERT_TRUE(bus_.SetVolume(0.3));
    manager_.SaveYourself(true, false);
    ASSERT_TRUE(manager_.WaitForSaveDone(kSessionTimeoutMs));
    EXPECT_TRUE(home_.Config().contains("VOL=7\r\n")) << home_.Config().data();
    ASSERT_TRUE(bus_.SetVolume(0.8));
    manager_.Die();
    EXPECT_TRUE(EndsWithZero(player_))
        << player_.exitCode() << " " << player_.readAllStandardError().data();
    EXPECT_TRUE(home_.Config().contains("VOL=2\r\n")) << home_.Config().data();
}

}  // namespace
