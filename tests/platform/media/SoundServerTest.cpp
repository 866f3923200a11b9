// The GStreamer device on a real sound server of the test's own (PulseAudio, and PipeWire
// through its pulse server), a null sink each: the server runs at a sane latency, each kind
// plays, pauses and seeks, and play goes on when the server restarts between tracks or
// mid-track, or starts after the player.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include "GstAudioOutput.h"
#include "GstMediaDevice.h"
#include "GstReaper.h"
#include "TestMedia.h"
#include "TestSoundServer.h"

namespace {

// A private server and a device playing into it, a test each.
class SoundServerTest : public ::testing::TestWithParam<SoundServerKind> {
  protected:
    SoundServerTest() : server_(GetParam(), folder_.path()) {}
    void SetUp() override {
        const QString missing = TestSoundServer::Missing(GetParam());
        if (!missing.isEmpty()) GTEST_SKIP() << "not installed: " << missing.toStdString();
        ASSERT_EQ(TestMedia::Get().Missing(), "");
        // The suite plays into no output; these tests play into their own server. Tracks
        // and the output of an earlier test, on an earlier server, are let go of first.
        qunsetenv("TUNEWICK_AUDIO_OUTPUT");
        GstReaper::ReleaseAllNow();
        GstAudioOutput::Forget();
        device_.SetOpenWait(std::chrono::seconds(30));
        device_.SetNotifyHandler(
            [this](std::uint16_t, NotifyCode code) { codes_.push_back(code); });
    }

    // Opens and plays file to its end; true when the server carried it and it ended well.
    bool PlaysThrough(const char* file) {
        codes_.clear();
        const std::uint16_t id = device_.Open(TestMedia::Get().Path(file), "");
        if (id == 0) return false;
        device_.Play(id);
        const bool heard = QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000);
        const bool ended = QTest::qWaitFor([&] { return !codes_.empty(); }, 10000);
        device_.Close(id);
        return heard && ended && codes_ == std::vector<NotifyCode>{NotifyCode::Successful};
    }

    QTemporaryDir folder_;
    TestSoundServer server_;
    GstMediaDevice device_;
    std::vector<NotifyCode> codes_;
};

// The server goes away between tracks and comes back: the next track plays on it.
TEST_P(SoundServerTest, PlaysAgainAfterTheServerCameBackBetweenTracks) {
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    ASSERT_TRUE(PlaysThrough("tone.wav"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        server_.Stop();
        ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
        EXPECT_TRUE(PlaysThrough("tone.wav")) << "no play after the sound server came back";
    }
}

// The output's buffer leaves the server tens of milliseconds to run its device at: at its
// minimum it would wake thousands of times a second, for every application on the desktop.
TEST_P(SoundServerTest, ServerRunsAtASaneLatencyWhileATrackPlays) {
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    const std::uint16_t id = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    device_.Play(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000));
    long latency = -1;
    // The server settles its latency a moment after the stream starts.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (latency = server_.SinkLatencyUs()) >= 10000; }, 2000));
    EXPECT_GE(latency, 10000);
    EXPECT_LE(latency, 200000);
    device_.Close(id);
}

// A closed track falls silent at once, though its stream is let go of only a moment later.
TEST_P(SoundServerTest, ClosedTrackFallsSilentAtOnce) {
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    const std::uint16_t id = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    device_.Play(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000));
    QElapsedTimer sinceClose;
    sinceClose.start();
    device_.Close(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 0; }, 5000));
    // Well inside the moment the closed pipeline is kept for.
    EXPECT_LT(sinceClose.elapsed(), GstReaper::kKeep.count() / 2)
        << "the closed track went on playing";
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_.Streams() == 0; }, 5000));
}

// Each kind negotiates its decoded format with the server's sink, which takes it as it is
// (no conversion in the player); pause corks the stream, a seek and a resume play on, and
// the next track takes over.
TEST_P(SoundServerTest, EachKindPlaysPausesSeeksAndGivesWayToTheNext) {
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    const struct {
        const char* file;
        const char* format;
    } kinds[] = {
        {"tone.wav", "s16le 2ch 44100Hz"},     {"xing.mp3", "s16le 2ch 44100Hz"},
        {"tone.ogg", "float32le 2ch 44100Hz"}, {"tone.opus", "s16le 2ch 48000Hz"},
        {"tone.flac", "s16le 2ch 44100Hz"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        codes_.clear();
        const std::uint16_t id = device_.Open(TestMedia::Get().Path(kind.file), "");
        ASSERT_NE(id, 0);
        device_.Play(id);
        QByteArray format;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !(format = server_.StreamFormat()).isEmpty() || !codes_.empty(); }, 5000));
        EXPECT_EQ(format.toStdString(), kind.format);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000));

        device_.Pause(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 0; }, 5000))
            << "pause left the stream running";
        device_.Seek(id, 2000);
        device_.Play(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000))
            << "no sound after the seek";
        EXPECT_TRUE(QTest::qWaitFor([&] { return device_.Position(id) > 2100; }, 5000))
            << "the position did not move on from the seek";
        // The seek ended the first play (the notice is queued).
        EXPECT_TRUE(QTest::qWaitFor([&] { return !codes_.empty(); }, 2000));
        EXPECT_EQ(codes_, std::vector<NotifyCode>{NotifyCode::Aborted});
        device_.Close(id);
        // The closed track's stream is let go of before the next one is looked at.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_.Streams() == 0; }, 5000));
    }
}

// The server is killed and started again while a track plays: the track reports its end
// as a failure, and the next open plays at once.
TEST_P(SoundServerTest, ServerRestartedMidTrackLeavesTheNextTrackPlaying) {
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    const std::uint16_t id = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    device_.Play(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_.RunningStreams() == 1; }, 5000));
    server_.Stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !codes_.empty(); }, 5000));
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    device_.Close(id);
    EXPECT_TRUE(PlaysThrough("xing.mp3")) << "no play after a restart mid-track";
    EXPECT_TRUE(PlaysThrough("tone.ogg"));
}

// No server while the player starts: tracks play silently meanwhile, and once a server
// starts, the next track is heard on it.
TEST_P(SoundServerTest, ServerThatStartsAfterThePlayerIsUsed) {
    const std::uint16_t id = device_.Open(TestMedia::Get().Path("tone.wav"), "");
    ASSERT_NE(id, 0) << "nothing plays without a server";
    device_.Close(id);
    ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
    EXPECT_TRUE(PlaysThrough("tone.wav")) << "the server that came later was not used";
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerTest,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire),
                         [](const auto& server) { return TestSoundServer::Name(server.param); });

}  // namespace
