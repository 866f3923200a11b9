// Levels as a listener hears them: the private sound server's null sink is recorded at its
// monitor while the GStreamer device plays a MIDI chord and a ReplayGain-tagged track.
#include <gst/tag/tag.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "GstAudioOutput.h"
#include "GstMediaDevice.h"
#include "GstReaper.h"
#include "MidiFile.h"
#include "TestMedia.h"
#include "TestSoundServer.h"

namespace {
// Records the sink "test" at its monitor into memory, as 32-bit float stereo.
class MonitorRecording {
  public:
    MonitorRecording() {
        GError* error = nullptr;
        pipeline_ = gst_parse_launch(
            "pulsesrc device=test.monitor ! audioconvert ! "
            "audio/x-raw,format=F32LE,layout=interleaved,channels=2 ! "
            "fakesink name=keep sync=false signal-handoffs=true",
            &error);
        g_clear_error(&error);
        if (!pipeline_) return;
        GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "keep");
        g_signal_connect(sink, "handoff", G_CALLBACK(&OnHandoff), this);
        gst_object_unref(sink);
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    ~MonitorRecording() {
        if (!pipeline_) return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    // Whether the monitor delivers (the recording runs before anything plays).
    bool Running() {
        return QTest::qWaitFor([this] { return Samples().size() > 4410; }, 5000);
    }
    std::vector<float> Samples() {
        const std::lock_guard lock(mutex_);
        return samples_;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        samples_.clear();
    }

  private:
    static void OnHandoff(GstElement*, GstBuffer* buffer, GstPad*, gpointer self) {
        auto& recording = *static_cast<MonitorRecording*>(self);
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        const auto* first = reinterpret_cast<const float*>(map.data);
        const std::lock_guard lock(recording.mutex_);
        recording.samples_.insert(recording.samples_.end(), first,
                                  first + map.size / sizeof(float));
        gst_buffer_unmap(buffer, &map);
    }

    GstElement* pipeline_ = nullptr;
    std::mutex mutex_;
    std::vector<float> samples_;
};

double PeakDb(const std::vector<float>& samples) {
    double peak = 0;
    for (const float s : samples) peak = std::max(peak, double(std::fabs(s)));
    return peak > 0 ? 20 * std::log10(peak) : -200;
}

// RMS over the samples louder than -60 dBFS in blocks of 10 ms: the recording's silence
// before and after the track stays out.
double SoundingRmsDb(const std::vector<float>& samples) {
    constexpr std::size_t kBlock = 882;  // 10 ms of stereo at 44.1 kHz
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t at = 0; at + kBlock <= samples.size(); at += kBlock) {
        double block = 0;
        for (std::size_t i = at; i < at + kBlock; ++i) block += double(samples[i]) * samples[i];
        if (block / kBlock < 1e-6) continue;
        sum += block;
        count += kBlock;
    }
    return count ? 10 * std::log10(sum / double(count)) : -200;
}

class SoundServerLevelTest : public ::testing::TestWithParam<SoundServerKind> {
  protected:
    SoundServerLevelTest() : server_(GetParam(), folder_.path()) {}
    void SetUp() override {
        const QString missing = TestSoundServer::Missing(GetParam());
        if (!missing.isEmpty()) GTEST_SKIP() << "not installed: " << missing.toStdString();
        qunsetenv("TUNEWICK_AUDIO_OUTPUT");
        GstReaper::ReleaseAllNow();
        GstAudioOutput::Forget();
        ASSERT_TRUE(server_.Start()) << server_.Logs().toStdString();
        device_.SetOpenWait(std::chrono::seconds(30));  // the sound bank may take a while
        device_.SetNotifyHandler(
            [this](std::uint16_t, NotifyCode code) { codes_.push_back(code); });
    }

    // Plays path to its end while the monitor is recorded; the recording.
    std::vector<float> Heard(const std::string& path) {
        MonitorRecording recording;
        EXPECT_TRUE(recording.Running()) << "the monitor records nothing";
        codes_.clear();
        const std::uint16_t id = device_.Open(path, "");
        EXPECT_NE(id, 0);
        device_.Play(id);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !codes_.empty(); }, 15000));
        EXPECT_EQ(codes_, std::vector<NotifyCode>{NotifyCode::Successful});
        QTest::qWait(300);  // what the server still held
        device_.Close(id);
        return recording.Samples();
    }

    QTemporaryDir folder_;
    TestSoundServer server_;
    GstMediaDevice device_;
    std::vector<NotifyCode> codes_;
};

TEST_P(SoundServerLevelTest, MidiChordAndTaggedTrackSoundAtTheirLevels) {
    const TestMedia& media = TestMedia::Get();
    const double chord = PeakDb(Heard(media.Write("heard-chord.mid", MidiFile::PianoChord())));
    std::printf("[ level ] %s: piano chord peaks at %.1f dBFS\n", TestSoundServer::Name(GetParam()),
                chord);
    EXPECT_GE(chord, -12.0);
    EXPECT_LE(chord, -3.0);

    GstTagList* tags = gst_tag_list_new(GST_TAG_TRACK_GAIN, -10.0, GST_TAG_TRACK_PEAK, 0.5,
                                        GST_TAG_ALBUM_GAIN, -4.0, GST_TAG_ALBUM_PEAK, 0.5, nullptr);
    const std::string tagged = media.Encode("heard-tagged.flac", "flacenc", tags);
    gst_tag_list_unref(tags);
    ASSERT_FALSE(tagged.empty());
    device_.SetGainMode(GainMode::Track);
    const double rms = SoundingRmsDb(Heard(tagged));
    // The tone: a sine of amplitude 0.5, 9.03 dB below full scale in RMS.
    const double expected = 20 * std::log10(0.5 / std::sqrt(2.0)) - 10.0;
    std::printf("[ level ] %s: track gain -10 dB heard at %.2f dBFS RMS (untouched %.2f)\n",
                TestSoundServer::Name(GetParam()), rms, expected + 10.0);
    EXPECT_NEAR(rms, expected, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerLevelTest,
                         ::testing::Values(SoundServerKind::PulseAudio, SoundServerKind::PipeWire),
                         [](const auto& p) { return TestSoundServer::Name(p.param); });
}  // namespace
