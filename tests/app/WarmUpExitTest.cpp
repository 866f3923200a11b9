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
