#include "GstPulseOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {
constexpr const char* kSinkFactory = "pulsesink";

// What the server holds ahead of the stream (a pause corks the stream at once). The track's
// volume is the stream's own at the server, applied as the server mixes, not ahead of this.
constexpr gint64 kBufferTimeUs = 200000;
// How much each request of the server asks for. The server keeps the device's own latency
// at half of what the buffer leaves beyond two requests: (200 - 2 x 40) / 2 = 60 ms, so it
// wakes a few dozen times a second. A period of half the buffer would leave it none and
// have it run at its minimum latency, waking thousands of times a second.
constexpr gint64 kLatencyTimeUs = 40000;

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
