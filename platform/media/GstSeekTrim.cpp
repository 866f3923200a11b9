#include "GstSeekTrim.h"

#include <cstring>

namespace {
// Opus asks for at least 80 ms of decoding ahead of a target (RFC 7845, 4.6). After 80 ms
// a steady tone still came out up to 3 % of full scale off the samples of a decode from
// the start; after 200 ms, 0.05 %.
constexpr GstClockTime kOpusHistory = 200 * GST_MSECOND;

// What one decoder's input holds between a segment and its first packet. Touched only
// under the pad's stream lock (serialized events and buffers).
struct Trim {
    GstClockTime history = GST_CLOCK_TIME_NONE;  // of the current caps
    GstClockTime dropBefore = GST_CLOCK_TIME_NONE;
    bool dropped = false;
};

void DeleteTrim(gpointer trim) {
    delete static_cast<Trim*>(trim);
}

// Runs on the decoder's streaming thread (events and buffers alike).
GstPadProbeReturn OnDecoderInput(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* trim = static_cast<Trim*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            // New caps come before a new chain's headers: nothing is dropped until the
            // next segment.
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            trim->history = SeekPrerollHistory(caps);
            trim->dropBefore = GST_CLOCK_TIME_NONE;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            const bool forward = segment->format == GST_FORMAT_TIME && segment->rate > 0;
            trim->dropBefore =
                forward && GST_CLOCK_TIME_IS_VALID(trim->history) && segment->start > trim->history
                    ? segment->start - trim->history
                    : GST_CLOCK_TIME_NONE;
            trim->dropped = false;
        }
        return GST_PAD_PROBE_OK;
    }
    if (!GST_CLOCK_TIME_IS_VALID(trim->dropBefore)) return GST_PAD_PROBE_OK;
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (buffer && GST_BUFFER_PTS_IS_VALID(buffer) &&
        !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_HEADER)) {
        const GstClockTime end =
            GST_BUFFER_PTS(buffer) +
            (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
        if (end < trim->dropBefore) {
            trim->dropped = true;
            return GST_PAD_PROBE_DROP;
        }
    }
    // The first packet kept: the decoder starts afresh from it.
    trim->dropBefore = GST_CLOCK_TIME_NONE;
    if (trim->dropped && buffer) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

// Runs on a streaming thread of decodebin as it plugs an element.
void OnElementAdded(GstBin*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (!klass || !std::strstr(klass, "Decoder") || !std::strstr(klass, "Audio")) return;
    GstPad* input = gst_element_get_static_pad(element, "sink");
    if (!input) return;
    gst_pad_add_probe(
        input, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &OnDecoderInput, new Trim, &DeleteTrim);
    gst_object_unref(input);
}
}  // namespace

GstClockTime SeekPrerollHistory(const GstCaps* caps) {
    if (!caps || gst_caps_get_size(caps) == 0) return GST_CLOCK_TIME_NONE;
    return gst_structure_has_name(gst_caps_get_structure(caps, 0), "audio/x-opus")
               ? kOpusHistory
               : GST_CLOCK_TIME_NONE;
}

void TrimSeekPreroll(GstElement* decodebin) {
    g_signal_connect(decodebin, "element-added", G_CALLBACK(&OnElementAdded), nullptr);
}
