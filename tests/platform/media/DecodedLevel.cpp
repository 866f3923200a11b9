/*
 * Plays a file through the decoding pipeline into a fakesink and measures the float samples that
 * arrive there. The streaming thread appends each mapped buffer to a mutex-guarded collector,
 * while the calling thread waits on the bus for the end, an error or a timeout. The level is
 * handed over only after the pipeline has been stopped, and the RMS and peak methods then work on
 * that finished copy.
 */
#include "DecodedLevel.h"

#include <gst/audio/audio.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "GstDecodePipeline.h"
#include "GstGainStage.h"

namespace {
struct Collector {
    std::mutex mutex;
    DecodedLevel level;
};

// Runs on the streaming thread.
void OnHandoff(GstElement*, GstBuffer* buffer, GstPad* pad, gpointer data) {
    auto& collector = *static_cast<Collector*>(data);
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const std::lock_guard lock(collector.mutex);
    // Zero channels means the format is still unknown, so the caps are read until they parse once,
    // then left alone.
    if (collector.level.channels == 0) {
        if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
            GstAudioInfo info;
            if (gst_audio_info_from_caps(&info, caps)) {
                collector.level.channels = GST_AUDIO_INFO_CHANNELS(&info);
                collector.level.rate = GST_AUDIO_INFO_RATE(&info);
            }
            gst_caps_unref(caps);
        }
    }
    const auto* first = reinterpret_cast<const float*>(map.data);
    collector.level.samples.insert(collector.level.samples.end(), first,
                                   first + map.size / sizeof(float));
    gst_buffer_unmap(buffer, &map);
}

double ToDb(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : -200.0;
}

// The samples without edgeMs at either end.
std::pair<std::size_t, std::size_t> Inner(const DecodedLevel& level, int edgeMs) {
    // Dividing before multiplying by the channels keeps the edge on a whole frame: 100 ms of 44100
    // Hz stereo is 4410 frames, 8820 samples. A recording of 17640 samples or fewer then yields an
    // empty range.
    const std::size_t edge =
        std::size_t(edgeMs) * std::size_t(level.rate) / 1000 * std::size_t(level.channels);
    const std::size_t n = level.samples.size();
    return 2 * edge < n ? std::pair{edge, n - edge} : std::pair{std::size_t(0), std::size_t(0)};
}
}  // namespace

double DecodedLevel::RmsDb(int edgeMs) const {
    const auto [begin, end] = Inner(*this, edgeMs);
    if (begin >= end) return -200.0;
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) sum += double(samples[i]) * samples[i];
    // Channels are pooled, so a full-scale sine on all of them gives about -3 dB.
    return ToDb(std::sqrt(sum / double(end - begin)));
}

double DecodedLevel::Peak(int edgeMs) const {
    const auto [begin, end] = Inner(*this, edgeMs);
    double peak = 0;
    for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, double(std::fabs(samples[i])));
    return peak;
}

double DecodedLevel::PeakDb(int edgeMs) const {
    return ToDb(Peak(edgeMs));
}

DecodedLevel DecodeLevel(const std::string& path, GainMode mode) {
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* output = gst_parse_bin_from_description(
        "audioconvert ! audio/x-raw,format=F32LE,layout=interleaved ! "
        "fakesink name=measure sync=false signal-handoffs=true",
        TRUE, &error);
    g_clear_error(&error);
    if (!output) return {};
    Collector collector;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(output), "measure");
    g_signal_connect(sink, "handoff", G_CALLBACK(&OnHandoff), &collector);
    gst_object_unref(sink);

    const ElementRef pipeline = BuildDecodePipeline(path, output);
    if (!pipeline) return {};
    SetGainStageMode(pipeline.get(), mode);
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline.get());
    // A null message means 30 seconds passed without an end or error, which leaves ok false.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // Going to NULL stops the streaming thread, so no handoff can add samples after this.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);

    const std::lock_guard lock(collector.mutex);
    collector.level.ok = ended && collector.level.channels > 0;
    return std::move(collector.level);
}
