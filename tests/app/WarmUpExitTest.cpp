// The program closed while its media layer warms up (the first second after the window
// shows): it still ends normally, status 0, with its configuration written.
#include <gtest/gtest.h>
#include <signal.h>

#include "PlayerProcess.h"

namespace {

TEST(WarmUpExit, TerminationAtAnyMomentOfTheWarmUpExitsZeroWithTheConfigurationWritten) {
    ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable());
    // From the moment the player answers (its window has shown and the warm-up begins; a
    // fresh home's first GStreamer start also builds the plugin registry) to past its end.
    for (const int afterMs : {0, 50, 100, 200, 400, 700, 1000}) {
        SCOPED_TRACE(afterMs);
        PlayerHome home;
        home.WriteConfig("VOL=5\r\n");
        QProcess player;
        home.Start(player, "tunewick", {});
        ASSERT_TRUE(home.WaitUntilAnswering()) << player.readAllStandardError().data();
        QTest::qWait(afterMs);
        ::kill(static_cast<pid_t>(player.processId()), SIGTERM);
        EXPECT_TRUE(EndsWithZero(player)) << player.exitStatus() << " " << player.exitCode() << " "
                                          << player.readAllStandardError().data();
        // Written anew at the close: the file the test wrote held the volume alone.
        EXPECT_TRUE(home.Config().contains("VOL=5\r\n") && home.Config().contains("THEME="))
            << home.Config().data();
    }
}

}  // namespace

// A machine with no sound server and no sound card: one line says so, and the sound
// libraries' complaints about missing devices stay out of the terminal.
TEST(WarmUpExit, NoAudioOutputIsOneLine) {
    PlayerHome home;
    home.Env().remove("TUNEWICK_AUDIO_OUTPUT");
    home.Env().insert("PULSE_SERVER", "unix:" + home.Path("runtime/no-server"));
    QFile cards("/proc/asound/cards");
    if (cards.open(QIODevice::ReadOnly) && !cards.readLine().contains("no soundcards"))
        GTEST_SKIP() << "this machine has a sound card";
    QProcess player;
    home.Start(player, "tunewick", {});
    ASSERT_TRUE(player.waitForStarted(5000));
    // The warm-up chooses the output a moment after the window shows.
    const QByteArray line = "tunewick: no audio output found; tracks play silently\n";
    QByteArray err;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            err += player.readAllStandardError();
            return err.contains(line);
        },
        20000));
    ::kill(static_cast<pid_t>(player.processId()), SIGTERM);
    ASSERT_TRUE(EndsWithZero(player));
    err += player.readAllStandardError();
    EXPECT_EQ(err.count(line), 1) << err.data();
    EXPECT_FALSE(err.contains("ALSA lib") || err.contains("AL lib")) << err.data();
}
