// The GStreamer device on generated media of every type, with a real-time fake sink or a
// recording sink (CI has no sound card).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "GstMediaDevice.h"
#include "GstOpen.h"
#include "TestMedia.h"

namespace {

struct Note {
    std::uint16_t id;
    NotifyCode code;
    std::uint8_t mode;  // device state as the handler sees it
    std::uint32_t position;
    std::uint32_t length;
};

class GstDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Media().Missing(), "") << "test media could not be generated";
        device_.SetAudioSinkDescription("fakesink sync=true");
        // About the streams: every open finishes inside Open.
        device_.SetOpenWait(std::chrono::seconds(30));
        device_.SetNotifyHandler([this](std::uint16_t id, NotifyCode code) {
            notes_.push_back(
                {id, code, device_.Mode(id), device_.Position(id), device_.Length(id)});
        });
    }
    static const TestMedia& Media() { return TestMedia::Get(); }
    bool WaitNotes(std::size_t n, int timeoutMs = 5000) {
        return QTest::qWaitFor([&] { return notes_.size() >= n; }, timeoutMs);
    }
    std::vector<NotifyCode> Codes() const {
        std::vector<NotifyCode> codes;
        for (const Note& n : notes_) codes.push_back(n.code);
        return codes;
    }

    GstMediaDevice device_;
    std::vector<Note> notes_;
};

class GstDeviceKindTest : public GstDeviceTest, public ::testing::WithParamInterface<MediaKind> {};

TEST_P(GstDeviceKindTest, OpensPlaysPausesSeeksAndEndsWithOneNotification) {
    const std::uint16_t id = device_.Open(Media().Path(GetParam().file), "");
    ASSERT_NE(id, 0);
    const std::uint32_t length = device_.Length(id);
    EXPECT_NEAR(double(length), TestMedia::kLengthMs, 100.0);
    EXPECT_EQ(device_.TrackLength(id, 1), length);
    EXPECT_EQ(device_.TrackLength(id, 2), 0u);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), 0u);

    // The position follows the clock while playing.
    device_.Play(id);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    QTest::qWait(500);
    const std::uint32_t played = device_.Position(id);
    EXPECT_GE(played, 200u);
    EXPECT_LE(played, 1100u);

    // Paused, it holds still; resumed, it goes on from there.
    device_.Pause(id);
    EXPECT_EQ(device_.Mode(id), ModePaused);
    const std::uint32_t paused = device_.Position(id);
    QTest::qWait(200);
    EXPECT_EQ(device_.Position(id), paused);
    device_.Resume(id);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    QTest::qWait(300);
    EXPECT_GE(device_.Position(id), paused + 100);
    EXPECT_LE(device_.Position(id), paused + 900);

    // A seek stops at the target, and play goes on from there.
    device_.Seek(id, 1500);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), 1500u);
    QElapsedTimer sincePlay;
    sincePlay.start();
    device_.Play(id);
    // The seek is not waited for; while it lands, the position reads the target, never
    // the start or the old spot, and never more than the time played since.
    const auto readsFromTheTarget = [&](std::uint32_t past) {
        return QTest::qWaitFor(
            [&] {
                const std::uint32_t now = device_.Position(id);
                EXPECT_GE(now, 1500u);
                EXPECT_LE(now, 1500u + std::uint32_t(sincePlay.elapsed()) + 60);
                return now >= past;
            },
            5000);
    };
    EXPECT_TRUE(readsFromTheTarget(1501)) << "the position never moved on from the seek";
    EXPECT_TRUE(readsFromTheTarget(1550));

    // The end: still playing, at the length, then exactly one successful notification.
    device_.Seek(id, length - 400);
    device_.Play(id);
    ASSERT_TRUE(WaitNotes(3));
    EXPECT_EQ(Codes(), (std::vector<NotifyCode>{NotifyCode::Aborted, NotifyCode::Aborted,
                                                NotifyCode::Successful}));
    EXPECT_EQ(notes_.back().id, id);
    EXPECT_EQ(notes_.back().mode, ModePlaying);
    EXPECT_EQ(notes_.back().position, length);
    QTest::qWait(300);
    EXPECT_EQ(notes_.size(), 3u);
    EXPECT_EQ(device_.Mode(id), ModePlaying);
    EXPECT_EQ(device_.Position(id), length);

    // Play at the end completes at once; stop keeps the position; close forgets the id.
    device_.Play(id);
    ASSERT_TRUE(WaitNotes(4));
    EXPECT_EQ(notes_.back().code, NotifyCode::Successful);
    device_.Stop(id);
    EXPECT_EQ(device_.Mode(id), ModeStopped);
    EXPECT_EQ(device_.Position(id), length);
    device_.Close(id);
    EXPECT_EQ(device_.Mode(id), ModeNotReady);
    EXPECT_EQ(device_.Position(id), 0u);
    EXPECT_EQ(device_.Length(id), 0u);
    QTest::qWait(50);
    EXPECT_EQ(notes_.size(), 4u);
}

// Volume 0 is silence, and 500 is an eighth of the amplitude of 1000 (cubic scale).
TEST_P(GstDeviceKindTest, VolumeScalesTheRecordedSamples) {
    std::map<int, double> rms;
    for (int volume : {1000, 500, 0}) {
        const std::string recording = Media().Path(std::string("rec-") + GetParam().name + "-" +
                                                   std::to_string(volume) + ".wav");
        device_.SetAudioSinkDescription(
            "audioconvert ! audio/x-raw,format=S16LE,channels=1 ! wavenc ! filesink location=\"" +
            recording + "\"");
        const std::uint16_t id = device_.Open(Media().Path(GetParam().file), "");
        ASSERT_NE(id, 0);
        device_.SetVolume(id, volume);
        const std::size_t before = notes_.size();
        device_.Play(id);
        ASSERT_TRUE(WaitNotes(before + 1, 15000));
        EXPECT_EQ(notes_.back().code, NotifyCode::Successful);
        device_.Close(id);
        rms[volume] = TestMedia::WavRms(recording);
    }
    EXPECT_GT(rms[1000], 100.0);
    EXPECT_LT(rms[0], 1.0);
    EXPECT_GT(rms[500] / rms[1000], 0.08);
    EXPECT_LT(rms[500] / rms[1000], 0.18);
}

// A seek returns before the new spot is prerolled. A held stream's own position query
// answers 0 meanwhile, so the channel must report the target until the preroll is done.
TEST_P(GstDeviceKindTest, ChannelReportsTheSeekTargetWhileTheSeekLands) {
    QObject receiver;
    std::unique_ptr<MediaChannel> channel(OpenGstChannel(Media().Path(GetParam().file),
                                                         "fakesink sync=true", 1000, &receiver,
                                                         [](std::uint32_t, bool) {}));
    ASSERT_TRUE(channel);
    for (const std::uint32_t target : {1500u, 500u, 2200u}) {
        channel->SeekTo(target);
        std::uint32_t ms = 0;
        ASSERT_TRUE(channel->Position(ms));
        EXPECT_EQ(ms, target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return channel->Position(ms) && ms == target; }, 2000));
    }
    channel->Start();
    std::uint32_t ms = 0;
    ASSERT_TRUE(channel->Position(ms));
    EXPECT_GE(ms, 2200u);
    QTest::qWait(200);
    ASSERT_TRUE(channel->Position(ms));
    EXPECT_GE(ms, 2250u);
    EXPECT_LE(ms, 2700u);
}

INSTANTIATE_TEST_SUITE_P(Media, GstDeviceKindTest, ::testing::ValuesIn(TestMedia::Kinds()),
                         [](const auto& kind) { return std::string(kind.param.name); });

// Files holding pictures or video: no video or text output is ever built (one of the
// installed video sinks crashes while initialising without a display), the audio of a
// file that has some plays, and a file without audio fails to open.
struct VideoCase {
    const char* name;
    const char* file;
    std::string chain;  // GStreamer pipeline that writes the file
    bool audio;
};

const char* const kVideo =
    "videotestsrc num-buffers=30 ! video/x-raw,width=160,height=120,framerate=10/1 ! ";
const char* const kAudio =
    "audiotestsrc num-buffers=30 samplesperbuffer=4410 freq=440 volume=0.5 ! "
    "audio/x-raw,rate=44100,channels=2 ! audioconvert ! ";

class GstDeviceVideoTest : public GstDeviceTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(GstDeviceVideoTest, PlaysOnlyTheAudio) {
    const VideoCase& c = GetParam();
    const std::string path = Media().Generate(c.file, c.chain);
    ASSERT_FALSE(path.empty()) << "could not generate " << c.file;
    const std::string recording = Media().Path(std::string("rec-") + c.name + ".wav");
    device_.SetAudioSinkDescription(
        "audioconvert ! audio/x-raw,format=S16LE,channels=1 ! wavenc ! filesink location=\"" +
        recording + "\"");
    // Matroska has no entry in the extension table: it goes to the device by type.
    const std::uint16_t id = device_.Open(path, "MPEGVideo");
    if (!c.audio) {
        EXPECT_EQ(id, 0);
        QTest::qWait(2500);  // the crash came about two seconds after the open
        return;
    }
    ASSERT_NE(id, 0);
    EXPECT_NEAR(double(device_.Length(id)), TestMedia::kLengthMs, 150.0);
    device_.Play(id);
    ASSERT_TRUE(WaitNotes(1, 15000));
    EXPECT_EQ(notes_.back().code, NotifyCode::Successful);
    device_.Close(id);
    EXPECT_GT(TestMedia::WavRms(recording), 100.0);
}

INSTANTIATE_TEST_SUITE_P(
    Media, GstDeviceVideoTest,
    ::testing::Values(
        VideoCase{"PictureAsMp3", "picture.mp3", "videotestsrc num-buffers=1 ! pngenc", false},
        VideoCase{"TheoraAsOgg", "theora.ogg", std::string(kVideo) + "theoraenc ! oggmux", false},
        VideoCase{"WmvAsWma", "video.wma", std::string(kVideo) + "avenc_wmv2 ! asfmux", false},
        VideoCase{
            "MkvWithAudio", "both.mkv",
            std::string(kVideo) + "vp8enc ! m. " + kAudio + "vorbisenc ! m. matroskamux name=m",
            true},
        VideoCase{"TheoraWithVorbis", "both.ogg",
                  std::string(kVideo) + "theoraenc ! m. " + kAudio + "vorbisenc ! m. oggmux name=m",
                  true},
        // One stream is played; the other, left unlinked, must neither stall nor end it.
        VideoCase{"TwoVorbisStreams", "two.ogg",
                  std::string(kAudio) + "vorbisenc ! m. " + kAudio + "vorbisenc ! m. oggmux name=m",
                  true}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(GstDeviceTest, SupersededAndAbortedPlaysEachNotifyOnce) {
    const std::uint16_t id = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    device_.Play(id);
    device_.Play(id);  // supersedes the first
    device_.Pause(id);
    device_.Stop(id);  // aborts the second, paused or not
    device_.Play(id);
    device_.Close(id);  // aborts the third
    ASSERT_TRUE(WaitNotes(3));
    QTest::qWait(100);
    EXPECT_EQ(Codes(), (std::vector<NotifyCode>{NotifyCode::Superseded, NotifyCode::Aborted,
                                                NotifyCode::Aborted}));
    for (const Note& n : notes_) EXPECT_EQ(n.id, id);
}

TEST_F(GstDeviceTest, BadFilesFailSilentlyAndIdsCountSuccessfulOpens) {
    const std::string ogg = Media().ReadAll("tone.ogg");
    const std::string wav = Media().ReadAll("tone.wav");
    std::mt19937 random(7);
    std::string noise(64 * 1024, '\0');
    for (char& c : noise) c = char(random());
    std::filesystem::create_directory(Media().Path("folder.mp3"));

    const std::vector<std::pair<const char*, std::string>> bad{
        {"missing", Media().Path("missing.mp3")},
        {"empty", Media().Write("empty.mp3", "")},
        {"truncated ogg", Media().Write("cut.ogg", ogg.substr(0, 60))},
        {"truncated wav", Media().Write("cut.wav", wav.substr(0, 30))},
        {"random bytes", Media().Write("noise.mp3", noise)},
        {"directory", Media().Path("folder.mp3")},
        {"unknown extension", Media().Write("tone.xyz", wav)},
        {"no extension", Media().Write("tone", wav)},
        {"empty path", ""},
    };
    EXPECT_EQ(device_.Open(Media().Path("tone.wav"), ""), 1);
    for (const auto& [what, path] : bad) EXPECT_EQ(device_.Open(path, ""), 0) << what;
    EXPECT_EQ(device_.Open(Media().Path("tone.wav"), "CD"), 0) << "no such device";
    EXPECT_EQ(device_.Open(Media().Path("tone.ogg"), ""), 2);
    device_.Close(1);
    EXPECT_EQ(device_.Open(Media().Path("tone.wav"), ""), 3);

    // Commands on 0 and on a closed id do nothing; status answers mode 0 and 0 ms.
    for (std::uint16_t id : {std::uint16_t(0), std::uint16_t(1)}) {
        device_.Play(id);
        device_.Seek(id, 500);
        device_.Pause(id);
        device_.Resume(id);
        device_.Stop(id);
        device_.SetVolume(id, 500);
        device_.Close(id);
        EXPECT_EQ(device_.Mode(id), ModeNotReady);
        EXPECT_EQ(device_.Position(id), 0u);
        EXPECT_EQ(device_.Length(id), 0u);
    }
    EXPECT_EQ(device_.Mode(2), ModeStopped);
    QTest::qWait(50);
    EXPECT_TRUE(notes_.empty());
}

// Files cued behind a playing one: bad ones are refused at once and the playing file is
// untouched; a dropped cue leaves it playing alone; a kept one (another kind, with its tags)
// takes over at the end on the same stream and plays to its own end.
TEST_F(GstDeviceTest, CuedFilesAreCheckedDroppedAndJoined) {
    const std::string ogg = Media().ReadAll("tone.ogg");
    const std::uint16_t a = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(a, 0);
    device_.Play(a);
    QElapsedTimer timer;
    timer.start();
    for (const std::string& bad :
         {Media().Path("missing.mp3"), Media().Write("cued-cut.ogg", ogg.substr(0, 60)),
          Media().Path("folder.mp3"), std::string()})
        EXPECT_EQ(device_.Cue(a, bad, ""), 0) << bad;
    EXPECT_LT(timer.elapsed(), 2000) << "bad files are refused without waiting for a timeout";
    const std::uint16_t dropped = device_.Cue(a, Media().Path("tone.ogg"), "");
    ASSERT_NE(dropped, 0);
    device_.Close(dropped);
    const std::string tagged = Media().WriteTagged("cued-tagged.ogg", "vorbisenc ! oggmux", false);
    const std::uint16_t b = device_.Cue(a, tagged, "");
    ASSERT_NE(b, 0);
    EXPECT_EQ(device_.Tags(b).title, TestMedia::kTagTitle);
    EXPECT_NEAR(double(device_.Length(b)), TestMedia::kLengthMs, 100.0);
    device_.Seek(a, TestMedia::kLengthMs - 500);
    device_.Play(a);
    ASSERT_TRUE(WaitNotes(2));  // the seek's abort, then the end
    EXPECT_EQ(Codes(), (std::vector<NotifyCode>{NotifyCode::Aborted, NotifyCode::Successful}));
    EXPECT_EQ(notes_[1].id, a);
    EXPECT_EQ(notes_[1].position, notes_[1].length) << "the first file ended";
    EXPECT_EQ(device_.Mode(b), ModePlaying) << "the cued file took over";
    device_.Close(a);
    EXPECT_TRUE(QTest::qWaitFor([&] { return device_.Position(b) > 300; }, 3000));
    device_.Seek(b, TestMedia::kLengthMs - 300);
    device_.Play(b);
    ASSERT_TRUE(WaitNotes(4));
    EXPECT_EQ(notes_[3].id, b);
    EXPECT_EQ(notes_[3].code, NotifyCode::Successful);
    device_.Close(b);
}

// A cued file that the output has gone on to, closed while the stream is paused before the
// first file is let go of (a Stop or a quit at the join): the close returns, and the first
// file still closes. The paused output holds the cued file's streaming thread; a close that
// waited for that thread would never return, so a watchdog ends the test instead.
TEST_F(GstDeviceTest, JoinedCueClosedWhilePausedDoesNotHang) {
    const std::uint16_t a = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(a, 0);
    device_.Play(a);
    const std::uint16_t b = device_.Cue(a, Media().Path("tone.flac"), "");
    ASSERT_NE(b, 0);
    device_.Seek(a, TestMedia::kLengthMs - 300);
    device_.Play(a);
    ASSERT_TRUE(WaitNotes(2));  // the seek's abort, then the end
    ASSERT_EQ(device_.Mode(b), ModePlaying) << "the cued file took over";
    ASSERT_LT(device_.Position(b), TestMedia::kLengthMs - 1000);
    device_.Pause(b);
    QTest::qWait(200);  // the output waits for its preroll, holding b's thread
    std::atomic<bool> closed{false};
    std::thread watchdog([&closed] {
        for (int i = 0; i < 100 && !closed; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!closed) {
            std::fprintf(stderr, "FAIL: closing the joined cue while paused hung\n");
            std::_Exit(1);
        }
    });
    device_.Close(b);
    closed = true;
    watchdog.join();
    EXPECT_EQ(device_.Mode(b), ModeNotReady);
    device_.Close(a);
    EXPECT_EQ(device_.Mode(a), ModeNotReady);
}

// A file cued while a track plays that breaks only once its branch has joined the pipeline
// (a cut Ogg: its type is found, its pages are not) is refused, and the playing track still
// ends with its notification.
TEST_F(GstDeviceTest, CueThatBreaksInThePipelineLeavesThePlayingTrackItsEnd) {
    const std::string ogg = Media().ReadAll("tone.ogg");
    const std::uint16_t a = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(a, 0);
    device_.Seek(a, TestMedia::kLengthMs - 600);
    device_.Play(a);
    QTest::qWait(300);
    EXPECT_EQ(device_.Cue(a, Media().Write("cued-cut-late.ogg", ogg.substr(0, 60)), ""), 0);
    ASSERT_TRUE(WaitNotes(1, 3000)) << "no end at " << device_.Position(a);
    EXPECT_EQ(notes_[0].id, a);
    EXPECT_EQ(notes_[0].code, NotifyCode::Successful);
}

TEST_F(GstDeviceTest, ExplicitDeviceTypeOpensWhateverTheExtension) {
    const std::string copy = Media().Write("tone-copy.xyz", Media().ReadAll("tone.wav"));
    EXPECT_EQ(device_.Open(copy, ""), 0);
    const std::uint16_t id = device_.Open(copy, "WaveAudio");
    ASSERT_NE(id, 0);
    EXPECT_NEAR(double(device_.Length(id)), TestMedia::kLengthMs, 100.0);
}

// What the preroll read of ID3v2 (mp3), Vorbis comments (FLAC, Ogg) and MP4 atoms (m4a)
// stays with the open track, the cover where one was written; an untagged file and a
// closed id have none.
TEST_F(GstDeviceTest, TagsReadWhileOpeningStayWithTheTrack) {
    const struct {
        const char* file;
        std::string chain;
        bool cover;
    } cases[] = {
        {"id3.mp3", "lamemp3enc ! xingmux ! id3v2mux", true},
        {"comments.flac", "flacenc", true},
        {"comments.ogg", "vorbisenc ! oggmux", false},
        {"atoms.m4a", TestMedia::AacEncoder() + " ! mp4mux", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Media().WriteTagged(c.file, c.chain, c.cover);
        ASSERT_FALSE(path.empty()) << "could not be generated";
        const std::uint16_t id = device_.Open(path, "");
        ASSERT_NE(id, 0);
        const TrackTags& tags = device_.Tags(id);
        EXPECT_EQ(tags.title, TestMedia::kTagTitle);
        EXPECT_EQ(tags.artists, std::vector<std::string>{TestMedia::kTagArtist});
        EXPECT_EQ(tags.album, TestMedia::kTagAlbum);
        EXPECT_EQ(tags.trackNumber, TestMedia::kTagTrackNumber);
        EXPECT_EQ(tags.cover, c.cover ? TestMedia::CoverPng() : std::string());
        EXPECT_EQ(tags.coverType, c.cover ? "image/png" : "");
        EXPECT_NEAR(double(device_.Length(id)), TestMedia::kLengthMs, 100.0);
        device_.Close(id);
        EXPECT_TRUE(device_.Tags(id).title.empty());
    }
    const std::uint16_t plain = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(plain, 0);
    const TrackTags& none = device_.Tags(plain);
    EXPECT_TRUE(none.title.empty() && none.artists.empty() && none.album.empty());
    EXPECT_EQ(none.trackNumber, 0u);
    EXPECT_TRUE(none.cover.empty());
    EXPECT_TRUE(device_.Tags(0).title.empty());
}

// The program's own output (whatever this machine has), prepared ahead as the program
// does: quick track changes, each closed track handed on while the next one opens, still
// end every play with exactly one notification.
TEST(GstDeviceDefaultOutput, PreparedDeviceChangesTracksWithOneNotificationPerPlay) {
    ASSERT_EQ(TestMedia::Get().Missing(), "");
    GstMediaDevice device;
    device.SetOpenWait(std::chrono::seconds(30));
    std::vector<NotifyCode> codes;
    device.SetNotifyHandler([&](std::uint16_t, NotifyCode code) { codes.push_back(code); });
    device.Prepare();
    std::uint16_t id = 0;
    for (const char* file :
         {"tone.wav", "tone.ogg", "tone.flac", "xing.mp3", "tone.m4a", "plain.mp3"}) {
        device.Close(id);
        id = device.Open(TestMedia::Get().Path(file), "");
        ASSERT_NE(id, 0) << file;
        EXPECT_NEAR(double(device.Length(id)), TestMedia::kLengthMs, 100.0) << file;
        device.Play(id);
        QTest::qWait(50);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return codes.size() >= 6; }, 10000));
    QTest::qWait(100);
    std::vector<NotifyCode> expected(5, NotifyCode::Aborted);
    expected.push_back(NotifyCode::Successful);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(device.Mode(id), ModePlaying);
    EXPECT_EQ(device.Position(id), device.Length(id));
    device.Close(id);
}

// A MIDI pipeline is released in turn with other kinds, mid-note or with its end still
// queued (the released memory is returned only once the pipeline is gone), and every
// next track still opens and plays.
TEST_F(GstDeviceTest, MidiTakesTurnsWithOtherKinds) {
    for (bool atEnd : {false, true}) {
        for (const char* file : {"notes.mid", "tone.wav", "notes.mid", "tone.ogg"}) {
            const std::uint16_t id = device_.Open(Media().Path(file), "");
            ASSERT_NE(id, 0) << file;
            if (atEnd) device_.Seek(id, device_.Length(id) - 300);
            device_.Play(id);
            QTest::qWait(150);
            EXPECT_GE(device_.Position(id), atEnd ? device_.Length(id) - 250 : 50u) << file;
            // Past the end without an event loop: the end waits in the queue at Close.
            if (atEnd) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::size_t before = notes_.size();
            device_.Close(id);
            QTest::qWait(100);
            ASSERT_EQ(notes_.size(), before + 1) << file;
            EXPECT_EQ(notes_.back().id, id);
            EXPECT_EQ(notes_.back().code, NotifyCode::Aborted) << file;
        }
    }
}

}  // namespace
