// Accurate seeks in Ogg files: the Opus packets dropped ahead of the decoder leave the
// samples from the target on as a decode from the file's start gives them; Vorbis, whose
// packets all reach the decoder, decodes the same as from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "GstDecodePipeline.h"
#include "GstSeekTrim.h"
#include "TestMedia.h"

namespace {

constexpr GstClockTime kTimeout = 20 * GST_SECOND;

struct Decoded {
    std::mutex mutex;
    GstClockTime firstPts = GST_CLOCK_TIME_NONE;
    std::vector<float> samples;  // mono, from firstPts on
    int rate = 0;
};

// Runs on the streaming thread.
void OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto* decoded = static_cast<Decoded*>(data);
    const std::lock_guard lock(decoded->mutex);
    if (!GST_CLOCK_TIME_IS_VALID(decoded->firstPts)) {
        decoded->firstPts = GST_BUFFER_PTS(buffer);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &decoded->rate);
        gst_caps_unref(caps);
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const auto* first = reinterpret_cast<const float*>(map.data);
    decoded->samples.insert(decoded->samples.end(), first, first + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
}

bool WaitFor(GstElement* pipeline, GstMessageType type) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, kTimeout, GstMessageType(type | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == type;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    return ok;
}

// The whole file decoded as fast as it goes, from seekTo on (no seek when NONE).
bool Decode(const std::string& path, GstClockTime seekTo, Decoded& decoded) {
    GstElement* output = gst_parse_bin_from_description(
        "capsfilter caps=audio/x-raw,format=F32LE,channels=1 ! "
        "fakesink name=out sync=false signal-handoffs=true",
        TRUE, nullptr);
    if (!output) return false;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(output), "out");
    g_signal_connect(sink, "handoff", G_CALLBACK(&OnHandoff), &decoded);
    gst_object_unref(sink);
    const ElementRef pipeline = BuildDecodePipeline(path, output);
    if (!pipeline) return false;
    GstElement* p = pipeline.get();
    bool ok = gst_element_set_state(p, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
              WaitFor(p, GST_MESSAGE_ASYNC_DONE);
    if (ok && GST_CLOCK_TIME_IS_VALID(seekTo)) {
        {
            const std::lock_guard lock(decoded.mutex);
            decoded.firstPts = GST_CLOCK_TIME_NONE;
            decoded.samples.clear();
        }
        ok = gst_element_seek_simple(p, GST_FORMAT_TIME,
                                     GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                     gint64(seekTo)) &&
             WaitFor(p, GST_MESSAGE_ASYNC_DONE);
    }
    ok = ok && gst_element_set_state(p, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
         WaitFor(p, GST_MESSAGE_EOS);
    gst_element_set_state(p, GST_STATE_NULL);
    return ok;
}

struct SeekCase {
    const char* test;
    const char* file;
    const char* chain;
    float tolerance;  // largest sample difference from the decode from the start
};

class GstSeekTrimTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(GstSeekTrimTest, SamplesFromTheTargetMatchADecodeFromTheStart) {
    const SeekCase& c = GetParam();
    // Eight seconds of a steady tone: the encoders write long pages, so the demuxer
    // restarts seconds ahead of the target.
    const std::string path = TestMedia::Get().Generate(
        c.file,
        "audiotestsrc num-buffers=80 samplesperbuffer=4410 freq=440 volume=0.5 ! "
        "audio/x-raw,rate=44100,channels=2 ! audioconvert ! audioresample ! " +
            std::string(c.chain));
    ASSERT_FALSE(path.empty());

    Decoded whole;
    ASSERT_TRUE(Decode(path, GST_CLOCK_TIME_NONE, whole));
    ASSERT_GT(whole.rate, 0);
    for (const GstClockTime target : {6 * GST_SECOND, 6 * GST_SECOND + 777 * GST_MSECOND}) {
        SCOPED_TRACE(target);
        Decoded sought;
        ASSERT_TRUE(Decode(path, target, sought));
        const auto offset = [&](GstClockTime t) {
            return std::size_t(gst_util_uint64_scale_int_round(t, whole.rate, GST_SECOND));
        };
        ASSERT_TRUE(GST_CLOCK_TIME_IS_VALID(sought.firstPts));
        ASSERT_LE(sought.samples.size(), whole.samples.size());
        // Both decodes end on the file's last sample; the sought one starts at the target,
        // as without any packet dropped.
        const std::size_t from = whole.samples.size() - sought.samples.size();
        EXPECT_NEAR(double(from), double(offset(target) - offset(whole.firstPts)), 1.0);
        EXPECT_NEAR(double(offset(sought.firstPts)), double(offset(target)), 1.0);
        float worst = 0;
        for (std::size_t i = 0; i < sought.samples.size(); ++i)
            worst = std::max(worst, std::fabs(sought.samples[i] - whole.samples[from + i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

// Vorbis decodes exactly as from the start. Opus, from 200 ms before the target, comes
// within 0.05 % of full scale of a decoder that ran from the start (from 80 ms, 3 %).
INSTANTIATE_TEST_SUITE_P(
    Codecs, GstSeekTrimTest,
    ::testing::Values(SeekCase{"Vorbis", "trim.ogg", "vorbisenc ! oggmux", 1e-6F},
                      SeekCase{"Opus", "trim.opus", "opusenc ! oggmux", 2e-3F}),
    [](const ::testing::TestParamInfo<SeekCase>& param) { return std::string(param.param.test); });

TEST(GstSeekTrim, HistoryFollowsTheCodec) {
    gst_init(nullptr, nullptr);
    const auto history = [](const char* caps) {
        GstCaps* parsed = gst_caps_from_string(caps);
        const GstClockTime h = SeekPrerollHistory(parsed);
        gst_caps_unref(parsed);
        return h;
    };
    EXPECT_EQ(history("audio/x-opus,rate=48000"), 200 * GST_MSECOND);
    EXPECT_FALSE(GST_CLOCK_TIME_IS_VALID(history("audio/x-vorbis,rate=48000")));
    EXPECT_FALSE(GST_CLOCK_TIME_IS_VALID(history("audio/x-flac,rate=44100")));
    EXPECT_FALSE(GST_CLOCK_TIME_IS_VALID(history("audio/mpeg,mpegversion=1,layer=3")));
}

}  // namespace
