#include "GstOpen.h"

#include <gst/audio/streamvolume.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "GstAudioSink.h"
#include "GstChannel.h"
#include "GstDecodePipeline.h"
#include "GstFactoryCache.h"
#include "GstHeldOutput.h"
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

// The plugins every mp3 (the most common kind) goes through, from the file to the
// sound server; the rest load when a file needs them.
constexpr const char* kPlayingPlugins[] = {
    "coreelements", "playback",   "typefindfunctions", "audioconvert", "audioresample", "volume",
    "autodetect",   "pulseaudio", "audioparsers",      "id3demux",     "mpg123"};

constexpr GstClockTime kWarmUpPrerollTimeout = 2 * GST_SECOND;

// Written into a corked stream by the warm-up: well short of the sink's buffer-time, so
// the stream never starts.
constexpr int kWarmUpBuffers = 2;

// Between the warm-up's silence and the output, where the output's stream stays corked
// until a whole buffer-time is written: the silence is then written like a track's first
// moments, and the first track finds the server's side of the connection (the shared
// memory it reads audio from) and the writing routines ready. The test source marks its
// silence as a gap, which a sink skips and covers by starting its stream: here it goes as
// audio. The end is counted and kept from the sink, which would start the stream to play
// out what it holds.
class SilenceWriter {
  public:
    explicit SilenceWriter(GstPad* input)
        : input_(GST_PAD(gst_object_ref(input))),
          probe_(gst_pad_add_probe(
              input,
              GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
              &SilenceWriter::OnData, this, nullptr)) {}
    ~SilenceWriter() { gst_pad_remove_probe(input_.get(), probe_); }
    SilenceWriter(const SilenceWriter&) = delete;
    SilenceWriter& operator=(const SilenceWriter&) = delete;

    // True once everything ahead of the end has been written.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, timeout, [this] { return done_; });
    }

  private:
    // Runs on the warm-up pipeline's streaming thread.
    static GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<SilenceWriter*>(data);
        if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
            GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
            GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_GAP);
            info->data = buffer;
            return GST_PAD_PROBE_OK;
        }
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
            return GST_PAD_PROBE_OK;
        {
            const std::lock_guard lock(self->mutex_);
            self->done_ = true;
        }
        self->ended_.notify_all();
        return GST_PAD_PROBE_DROP;
    }

    PadRef input_;
    gulong probe_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
};

// Prerolls a moment of silence into the audio output, through the converters and the
// volume (at other than unity, so its routine is compiled), writes it unheard where the
// output allows (see SilenceWriter), and holds the output in READY: the first track then
// finds the server connection made and those routines ready.
// A test tone, not a file: typefinding a scrap of a file can load plugins a real track
// never needs.
void PrerollSilence() {
    GError* error = nullptr;
    const std::string description =
        "audiotestsrc wave=silence num-buffers=" + std::to_string(kWarmUpBuffers) +
        " ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! audioconvert ! audioresample";
    GstElement* source = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    g_clear_error(&error);
    GstElement* output = NewAudioOutput(std::string());
    GstElement* pipeline = gst_pipeline_new(nullptr);
    if (!source || !output || !pipeline) {
        for (GstElement* e : {source, output, pipeline})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return;
    }
    const ElementRef owned(GST_ELEMENT(gst_object_ref_sink(pipeline)));
    gst_bin_add_many(GST_BIN(pipeline), source, output, nullptr);
    if (GstElement* volume = gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_STREAM_VOLUME)) {
        gst_stream_volume_set_volume(GST_STREAM_VOLUME(volume), GST_STREAM_VOLUME_FORMAT_LINEAR,
                                     0.5);
        gst_object_unref(volume);
    }
    // Written unheard only where the sink waits for a full buffer: any other would play it.
    std::optional<SilenceWriter> writer;
    const PadRef input(gst_element_get_static_pad(output, "sink"));
    if (input && DefaultOutputWaitsForAFullBuffer()) writer.emplace(input.get());
    if (gst_element_link(source, output) &&
        gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(pipeline, nullptr, nullptr, kWarmUpPrerollTimeout) ==
            GST_STATE_CHANGE_SUCCESS) {
        if (writer &&
            gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE)
            writer->Wait(std::chrono::milliseconds(kWarmUpPrerollTimeout / GST_MSECOND));
        if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
            GstHeldOutput::Hold(owned);
            return;
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
}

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
    // The first pipeline sets up the types of its parts; the audio output is chosen once.
    BuildDecodePipeline("", gst_element_factory_make("fakesink", nullptr));
    FindAudioOutput();
    PrerollSilence();
}

MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink) {
    if (!GstreamerReady()) return nullptr;
    std::unique_ptr<GstChannel> channel =
        GstChannel::Open(path, sinkDescription, volume, receiver, sink);
    // The connection held since the warm-up dies with a restarted sound server, and a
    // sink that shares a dead connection cannot open: let go of it and try once more.
    if (!channel && GstHeldOutput::Drop(true))
        channel = GstChannel::Open(path, sinkDescription, volume, receiver, std::move(sink));
    // Once a track has opened, it holds the connection itself.
    if (channel) GstHeldOutput::Drop(false);
    return channel.release();
}
