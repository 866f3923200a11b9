#include "GstOpen.h"

#include <gst/gst.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "GstAudioOutput.h"
#include "GstChannel.h"
#include "GstDecodePipeline.h"
#include "GstFactoryCache.h"
#include "GstReaper.h"
#include "GstRef.h"

namespace {
// Initialises GStreamer once per process; false when it cannot start.
bool GstreamerReady() {
    static const bool ready = [] {
        GError* error = nullptr;
        if (!gst_init_check(nullptr, nullptr, &error)) {
            g_clear_error(&error);
            return false;
        }
        // mpg123 decodes mp3 and mp2 as well as libav does, and keeps the libav
        // libraries out of memory unless a WMA file needs them.
        if (GstPluginFeature* mpg123 =
                gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec")) {
            gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
            gst_object_unref(mpg123);
        }
        return true;
    }();
    return ready;
}

// The plugins every mp3 (the most common kind) goes through on its way to the output; the
// rest load when a file needs them, the output's own when the output is chosen.
constexpr const char* kPlayingPlugins[] = {"coreelements", "playback",      "typefindfunctions",
                                           "audioconvert", "audioresample", "volume",
                                           "audioparsers", "id3demux",      "mpg123"};

// Frames of MPEG-1 Layer III silence (128 kb/s, 44.1 kHz, stereo): a header, then side
// information and main data of zeros, which code no samples.
std::vector<guint8> SilentMp3Frames(std::size_t count) {
    constexpr std::size_t kFrameBytes = 144 * 128000 / 44100;  // unpadded
    constexpr guint8 kHeader[] = {0xFF, 0xFB, 0x90, 0x00};
    std::vector<guint8> bytes(kFrameBytes * count, 0);
    for (std::size_t i = 0; i < count; ++i)
        std::copy(std::begin(kHeader), std::end(kHeader), bytes.begin() + i * kFrameBytes);
    return bytes;
}

// Decodes a few silent mp3 frames through the parser and decoder an mp3 track plugs, on
// this thread: their code is then paged in and their first frame's set-up done before the
// first track needs them.
void DecodeSilentMp3() {
    GError* error = nullptr;
    GstElement* bin = gst_parse_launch(
        "mpegaudioparse name=parse ! mpg123audiodec ! fakesink sync=false async=false", &error);
    const ElementRef pipeline(bin ? GST_ELEMENT(gst_object_ref_sink(bin)) : nullptr);
    // A missing element leaves an error and a partial pipeline.
    const bool whole = bin && !error;
    g_clear_error(&error);
    if (!whole) return;
    const ElementRef parse(gst_bin_get_by_name(GST_BIN(bin), "parse"));
    const PadRef input(parse ? gst_element_get_static_pad(parse.get(), "sink") : nullptr);
    GstPad* in = input.get();
    if (!in || gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(bin, GST_STATE_NULL);
        return;
    }
    GstSegment segment;
    gst_segment_init(&segment, GST_FORMAT_BYTES);
    gst_pad_send_event(in, gst_event_new_stream_start("warm-up"));
    GstCaps* caps = gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 1, nullptr);
    gst_pad_send_event(in, gst_event_new_caps(caps));
    gst_caps_unref(caps);
    gst_pad_send_event(in, gst_event_new_segment(&segment));
    std::vector<guint8> frames = SilentMp3Frames(6);
    const gsize size = frames.size();
    gst_pad_chain(in, gst_buffer_new_memdup(frames.data(), size));
    gst_pad_send_event(in, gst_event_new_eos());
    gst_element_set_state(bin, GST_STATE_NULL);
}

// Lists what autoplugging reads and the typefinders, as the first file's typefinding and
// autoplugging would otherwise do on the UI thread. Only the registry is read: no plugin
// loads.
void PrepareAutoplugging() {
    PrepareFactoryLists();
    gst_plugin_feature_list_free(gst_type_find_factory_get_list());
}
}  // namespace

void WarmUpGst() {
    if (!GstreamerReady()) return;
    for (const char* name : kPlayingPlugins) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name)) gst_object_unref(plugin);
    }
    PrepareAutoplugging();
    DecodeSilentMp3();
    // The first pipeline sets up the types of its parts.
    BuildDecodePipeline("", gst_element_factory_make("fakesink", nullptr));
    GstAudioOutput::Current()->Prepare();
}

MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink) {
    if (!GstreamerReady()) return nullptr;
    bool outputFailed = false;
    std::unique_ptr<GstChannel> channel =
        GstChannel::Open(path, sinkDescription, volume, receiver, sink, outputFailed);
    // The output went away, or a restarted sound server left its connection dead (sinks
    // share it while any lives): choose the output afresh, with every closed pipeline let
    // go of, and try once more.
    if (!channel && outputFailed && sinkDescription.empty()) {
        GstAudioOutput::Forget();
        GstReaper::ReleaseAllNow();
        channel = GstChannel::Open(path, sinkDescription, volume, receiver, std::move(sink),
                                   outputFailed);
    }
    if (channel && sinkDescription.empty()) GstAudioOutput::Current()->TrackOpened();
    return channel.release();
}
