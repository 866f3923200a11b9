#include "GstPulseOutput.h"

#include <gst/audio/streamvolume.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <optional>
#include <string>

#include "GstReaper.h"

namespace {
constexpr const char* kSinkFactory = "pulsesink";

// What the server holds ahead of the stream: volume changes are heard after at most this
// (a pause corks the stream at once).
constexpr gint64 kBufferTimeUs = 200000;
// How much each request of the server asks for. The server keeps the device's own latency
// at half of what the buffer leaves beyond two requests: (200 - 2 x 40) / 2 = 60 ms, so it
// wakes a few dozen times a second. A period of half the buffer would leave it none and
// have it run at its minimum latency, waking thousands of times a second.
constexpr gint64 kLatencyTimeUs = 40000;

constexpr GstClockTime kWarmUpTimeout = 2 * GST_SECOND;
// Written into a new, corked stream by the warm-up: well short of the buffer, so the
// stream never starts.
constexpr int kWarmUpBuffers = 2;

bool IsSocket(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The server's socket as a client library finds it: PULSE_SERVER, else the runtime folder.
std::string ServerSocket() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) {
        const std::string value = server;
        return value.rfind("unix:", 0) == 0 ? value.substr(5) : std::string();
    }
    if (const char* runtime = std::getenv("PULSE_RUNTIME_PATH"); runtime && *runtime)
        return std::string(runtime) + "/native";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/pulse/native";
    return "/run/user/" + std::to_string(::getuid()) + "/pulse/native";
}

// The server takes PCM in every layout the sink's template lists and converts it for the
// device itself. Asked for its formats, the sink would connect a probe stream to the server
// and ask for the device's formats once per query, several round trips in every preroll.
GstCaps* RawTemplateCaps(GstPad* pad) {
    GstCaps* all = gst_pad_get_pad_template_caps(pad);
    GstCaps* raw = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(all); ++i) {
        if (gst_structure_has_name(gst_caps_get_structure(all, i), "audio/x-raw"))
            gst_caps_append_structure(raw, gst_structure_copy(gst_caps_get_structure(all, i)));
    }
    gst_caps_unref(all);
    return raw;
}

void UnrefCaps(gpointer caps) {
    gst_caps_unref(static_cast<GstCaps*>(caps));
}

// Runs on whichever thread queries the sink: a streaming thread during negotiation.
GstPadProbeReturn AnswerFormatQuery(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    const auto* raw = static_cast<const GstCaps*>(data);
    if (GST_QUERY_TYPE(query) == GST_QUERY_CAPS) {
        GstCaps* filter = nullptr;
        gst_query_parse_caps(query, &filter);
        GstCaps* result = filter ? gst_caps_intersect_full(filter, const_cast<GstCaps*>(raw),
                                                           GST_CAPS_INTERSECT_FIRST)
                                 : gst_caps_copy(raw);
        gst_query_set_caps_result(query, result);
        gst_caps_unref(result);
        return GST_PAD_PROBE_HANDLED;
    }
    if (GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS) {
        GstCaps* caps = nullptr;
        gst_query_parse_accept_caps(query, &caps);
        // Anything else (compressed passthrough) is the sink's own question.
        if (!caps || !gst_caps_is_fixed(caps) || !gst_caps_is_subset(caps, raw))
            return GST_PAD_PROBE_OK;
        gst_query_set_accept_caps_result(query, TRUE);
        return GST_PAD_PROBE_HANDLED;
    }
    return GST_PAD_PROBE_OK;
}

// Between the warm-up's silence and a new stream, which the server keeps corked until a
// whole buffer is written: the silence is then written like a track's first moments, and
// the first track finds the server's side of the connection and the writing routines
// ready. The test source marks its silence as a gap, which the sink would skip and cover
// by starting the stream: here it goes as audio. The end is kept from the sink, which
// would start the stream to play out what it holds.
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

void Stop(ElementRef pipeline) {
    if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}
}  // namespace

bool GstPulseOutput::ServerListening() {
    if (const char* server = std::getenv("PULSE_SERVER");
        server && *server && std::string(server).rfind("unix:", 0) != 0)
        return true;  // a network server: only a connection can tell
    return IsSocket(ServerSocket());
}

std::shared_ptr<GstPulseOutput> GstPulseOutput::Connect() {
    ElementRef probe(gst_element_factory_make(kSinkFactory, nullptr));
    if (!probe) return nullptr;
    gst_object_ref_sink(probe.get());
    const bool answers =
        gst_element_set_state(probe.get(), GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS;
    gst_element_set_state(probe.get(), GST_STATE_NULL);
    return answers ? std::shared_ptr<GstPulseOutput>(new GstPulseOutput) : nullptr;
}

GstPulseOutput::~GstPulseOutput() {
    DropHeld(true);
}

GstElement* GstPulseOutput::NewSink() const {
    GstElement* sink = gst_element_factory_make(kSinkFactory, nullptr);
    if (!sink) return nullptr;
    g_object_set(sink, "buffer-time", kBufferTimeUs, "latency-time", kLatencyTimeUs, nullptr);
    PadRef pad(gst_element_get_static_pad(sink, "sink"));
    if (pad)
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &AnswerFormatQuery,
                          RawTemplateCaps(pad.get()), &UnrefCaps);
    return sink;
}

void GstPulseOutput::Prepare() {
    // A moment of silence through the converters and the volume (at other than unity, so
    // its routine is compiled) into a corked stream, then held in READY. A test tone, not
    // a file: typefinding a scrap of a file can load plugins a real track never needs.
    GError* error = nullptr;
    const std::string description =
        "audiotestsrc wave=silence num-buffers=" + std::to_string(kWarmUpBuffers) +
        " ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! audioconvert ! audioresample";
    GstElement* source = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    g_clear_error(&error);
    GstElement* output = NewAudioOutput(NewSink());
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
    std::optional<SilenceWriter> writer;
    const PadRef input(gst_element_get_static_pad(output, "sink"));
    if (input) writer.emplace(input.get());
    if (gst_element_link(source, output) &&
        gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(pipeline, nullptr, nullptr, kWarmUpTimeout) ==
            GST_STATE_CHANGE_SUCCESS) {
        if (writer &&
            gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE)
            writer->Wait(std::chrono::milliseconds(kWarmUpTimeout / GST_MSECOND));
        if (gst_element_set_state(pipeline, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
            ElementRef old;
            {
                const std::lock_guard lock(mutex_);
                old = std::exchange(held_, owned);
            }
            Stop(std::move(old));
            return;
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
}

void GstPulseOutput::TrackOpened() {
    // The track holds a connection of its own now.
    DropHeld(false);
}

void GstPulseOutput::DropHeld(bool now) {
    ElementRef pipeline;
    {
        const std::lock_guard lock(mutex_);
        std::swap(pipeline, held_);
    }
    if (!pipeline) return;
    if (now)
        Stop(std::move(pipeline));
    else
        GstReaper::Release(std::move(pipeline), BusRef());
}
