#include "GstAudioSink.h"

#include <mutex>
#include <string>

#include "GstRef.h"

namespace {
// The sink's period: how much audio each wake-up of its thread and the sound server's
// hands over. The default 10 ms wakes both 100 times a second; 100 ms wakes them ten times
// and still leaves the streaming thread a whole period to answer the server's request.
// Start of play does not wait for it: the server starts on the first data written.
constexpr gint64 kLatencyTimeUs = 100000;
// What the server holds ahead: volume changes are heard after at most this (a pause corks
// the stream at once). Two periods.
constexpr gint64 kBufferTimeUs = 200000;

bool IsAudioOutput(GstElement* sink) {
    GObjectClass* type = G_OBJECT_GET_CLASS(sink);
    return g_object_class_find_property(type, "latency-time") &&
           g_object_class_find_property(type, "buffer-time");
}

// The factory autoaudiosink chooses: it tries each audio sink by rank and keeps the first
// that opens. Asking once spares every later open that search and its trial connection.
// "" when it found no real output (its stand-in keeps time only as autoaudiosink sets it).
std::string ChooseSinkFactory() {
    ElementRef probe(gst_element_factory_make("autoaudiosink", nullptr));
    if (!probe) return {};
    gst_object_ref_sink(probe.get());
    std::string name;
    if (gst_element_set_state(probe.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        GstIterator* it = gst_bin_iterate_elements(GST_BIN(probe.get()));
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstElement* chosen = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(chosen);
            if (factory && IsAudioOutput(chosen)) name = GST_OBJECT_NAME(factory);
        }
        if (G_IS_VALUE(&item)) g_value_unset(&item);
        gst_iterator_free(it);
    }
    gst_element_set_state(probe.get(), GST_STATE_NULL);
    return name;
}

// The sound server takes PCM in every layout the sink's template lists and converts it for
// the device itself. Asked for its formats, the sink would connect a probe stream to the
// server and then ask for the device's formats once per query, several server round trips
// in each track's preroll; the template answers the same for PCM.
constexpr const char* kServerSinkFactory = "pulsesink";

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

void AnswerFormatQueries(GstElement* sink) {
    PadRef pad(gst_element_get_static_pad(sink, "sink"));
    if (!pad) return;
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &AnswerFormatQuery,
                      RawTemplateCaps(pad.get()), &UnrefCaps);
}

// The sink a description names; the default output when it is empty.
GstElement* MakeAudioSink(const std::string& description) {
    if (description.empty()) return NewDefaultAudioSink();
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error) {
        g_clear_error(&error);
        if (sink) gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    return sink;
}

const std::string& SinkFactory() {
    static std::once_flag once;
    static std::string name;
    std::call_once(once, [] { name = ChooseSinkFactory(); });
    return name;
}
}  // namespace

GstElement* NewDefaultAudioSink() {
    const std::string& factory = SinkFactory();
    GstElement* sink =
        factory.empty() ? nullptr : gst_element_factory_make(factory.c_str(), nullptr);
    if (!sink) return gst_element_factory_make("autoaudiosink", nullptr);
    if (IsAudioOutput(sink))
        g_object_set(sink, "buffer-time", kBufferTimeUs, "latency-time", kLatencyTimeUs, nullptr);
    if (factory == kServerSinkFactory) AnswerFormatQueries(sink);
    return sink;
}

void FindAudioOutput() {
    SinkFactory();
}

bool DefaultOutputWaitsForAFullBuffer() {
    return SinkFactory() == kServerSinkFactory;
}

GstElement* NewAudioOutput(const std::string& description) {
    GstElement* sink = MakeAudioSink(description);
    if (!sink) return nullptr;
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    if (!volume) return sink;
    GstElement* output = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(output), volume, sink, nullptr);
    PadRef input(gst_element_get_static_pad(volume, "sink"));
    if (!gst_element_link(volume, sink) ||
        !gst_element_add_pad(output, gst_ghost_pad_new("sink", input.get()))) {
        gst_object_unref(gst_object_ref_sink(output));
        return nullptr;
    }
    return output;
}
