// The real program started the way the desktop starts it: files opened with it (a first
// start or a second one), several starts at the same instant, a start while the first
// one's box is up, and an argument longer than one message.
#include <gtest/gtest.h>
#include <signal.h>

#include "PlayerProcess.h"

namespace {

class DesktopStart : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(BuiltProgram("tunewick")).isExecutable());
        QDir().mkpath(home_.Path("music"));
    }
    void TearDown() override { KillIfRunning(first_); }

    // A tone in the home's music folder, long enough to be playing while a test looks.
    QString Tone(const QString& name) const {
        const QString path = home_.Path("music/" + name);
        PlayerHome::WriteFile(path, ToneWav(60));
        return path;
    }
    bool PlaysSoon(const QString& path) const {
        return QTest::qWaitFor(
            [&] {
                return home_.Query("PLAYER_STATUS") == "REQUESTED::_PLAYER_STATUS Playing" &&
                       home_.Query("TRACK_PATH") == "REQUESTED::_TRACK_PATH " + path.toUtf8();
            },
            15000);
    }
    void EndFirst() {
        ::kill(static_cast<pid_t>(first_.processId()), SIGTERM);
        EXPECT_TRUE(EndsWithZero(first_)) << first_.readAllStandardError().data();
    }

    PlayerHome home_;
    QProcess first_;
};

TEST_F(DesktopStart, OpenedFilesPlayWhetherTheyStartThePlayerOrAreHandedOver) {
    const QString song = Tone("SONG.WAV"), b = Tone("b.Wav"), c = Tone("c.wav");
    home_.Start(first_, "tunewick", {song});
    ASSERT_TRUE(home_.WaitUntilAnswering()) << first_.readAllStandardError().data();
    EXPECT_TRUE(PlaysSoon(song)) << home_.Query("TRACK_PATH").data();

    // Handed to the running player: they join, and the first of them plays.
    QByteArray out, err;
    EXPECT_EQ(home_.Run("tunewick", {"music/b.Wav", c}, &out, &err), 0) << err.data();
    EXPECT_TRUE(PlaysSoon(b)) << home_.Query("TRACK_PATH").data();

    // Neither audio nor playlist: refused in the running player, the music goes on.
    PlayerHome::WriteFile(home_.Path("music/notes.txt"), "notes");
    EXPECT_EQ(home_.Run("tunewick", {"music/notes.txt"}, &out, &err), 0) << err.data();
    QTest::qWait(1000);
    EXPECT_TRUE(PlaysSoon(b)) << home_.Query("TRACK_PATH").data();
    EndFirst();
}

// The file manager opening several selected files starts the program once per file, at
// the same instant: one player runs, the other starts hand over and exit 0.
TEST_F(DesktopStart, StartsAtTheSameInstantGiveOnePlayer) {
    constexpr int kStarts = 4;
    QProcess starts[kStarts];
    for (int i = 0; i < kStarts; ++i)
        home_.Start(starts[i], "tunewick", {Tone(QString("t%1.wav").arg(i))});
    ASSERT_TRUE(home_.WaitUntilAnswering());
    int running = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            int count = 0;
            for (int i = 0; i < kStarts; ++i)
                if (starts[i].state() != QProcess::NotRunning) running = i, ++count;
            return count == 1;
        },
        20000));
    for (int i = 0; i < kStarts; ++i) {
        if (i == running) continue;
        EXPECT_EQ(starts[i].exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(starts[i].exitCode(), 0) << starts[i].readAllStandardError().data();
    }
    QTest::qWait(1000);  // a late second player would be up by now
    EXPECT_NE(starts[running].state(), QProcess::NotRunning);
    ::kill(static_cast<pid_t>(starts[running].processId()), SIGTERM);
    EXPECT_TRUE(EndsWithZero(starts[running])) << starts[running].readAllStandardError().data();
}

// The first start's box (no configuration yet) is up and unanswered: later starts, one
// of them with an argument longer than a message holds, still hand over and exit 0.
TEST_F(DesktopStart, LaterStartsHandOverWhileTheFirstStartsBoxIsUp) {
    ASSERT_TRUE(QFile::remove(home_.ConfigPath()));
    home_.Start(first_, "tunewick", {});
    ASSERT_TRUE(first_.waitForStarted(5000));
    QTest::qWait(1500);  // the box is up
    const QString longName = "music/" + QString(100 * 1024, 'y') + ".wav";
    for (const QStringList& args : {QStringList{Tone("a.wav")}, QStringList{longName}}) {
        SCOPED_TRACE(args.front().size());
        QByteArray out, err;
        EXPECT_EQ(home_.Run("tunewick", args, &out, &err), 0) << err.data();
        EXPECT_TRUE(err.isEmpty()) << err.data();
    }
    EXPECT_EQ(first_.state(), QProcess::Running);
    EndFirst();
}

}  // namespace
