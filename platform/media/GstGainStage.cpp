#include "GstGainStage.h"

#include <memory>
#include <mutex>

#include "GstRef.h"
#include "ReplayGain.h"

namespace {
constexpr const char* kStageName = "tunewick-replaygain";
constexpr const char* kStateKey = "tunewick-replaygain-state";

// Written by the streaming thread (tags) and the owner's (mode) alike.
struct GainState {
    std::mutex mutex;
    GstElement* amplifier = nullptr;  // not owned: the state lives no longer than it
    ReplayGainInfo info;
    GainMode mode = GainMode::Album;
    double factor = 1.0;

    // Under mutex; true when the factor changed.
    bool Apply() {
        const double next = ReplayGainFactor(info, mode);
        if (next == factor) return false;
        factor = next;
        g_object_set(amplifier, "amplification", gfloat(factor), nullptr);
        return true;
    }
};
using SharedState = std::shared_ptr<GainState>;

void DeleteSharedState(gpointer data) {
    delete static_cast<SharedState*>(data);
}

void ReadDouble(const GstTagList* tags, const char* tag, std::optional<double>& out) {
    gdouble value = 0;
    if (gst_tag_list_get_double(tags, tag, &value)) out = value;
}

// Runs on the streaming thread, before the buffers that follow the event reach the amplifier.
GstPadProbeReturn OnStageEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event) return GST_PAD_PROBE_OK;
    GainState& state = **static_cast<SharedState*>(data);
    if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
        const std::lock_guard lock(state.mutex);
        state.info = {};
        state.Apply();
    } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        if (!tags) return GST_PAD_PROBE_OK;
        const std::lock_guard lock(state.mutex);
        ReadDouble(tags, GST_TAG_TRACK_GAIN, state.info.trackGain);
        ReadDouble(tags, GST_TAG_TRACK_PEAK, state.info.trackPeak);
        ReadDouble(tags, GST_TAG_ALBUM_GAIN, state.info.albumGain);
        ReadDouble(tags, GST_TAG_ALBUM_PEAK, state.info.albumPeak);
        ReadDouble(tags, GST_TAG_REFERENCE_LEVEL, state.info.referenceLevel);
        state.Apply();
    }
    return GST_PAD_PROBE_OK;
}

// The pipeline's stage, ref'd (its state lives as long as it); null without one.
ElementRef StageOf(GstElement* pipeline) {
    if (!pipeline || !GST_IS_BIN(pipeline)) return {};
    return ElementRef(gst_bin_get_by_name(GST_BIN(pipeline), kStageName));
}

GainState* StateOf(const ElementRef& stage) {
    if (!stage) return nullptr;
    auto* shared = static_cast<SharedState*>(g_object_get_data(G_OBJECT(stage.get()), kStateKey));
    return shared ? shared->get() : nullptr;
}
}  // namespace

GstElement* NewGainStage() {
    GstElement* amplifier = gst_element_factory_make("audioamplify", kStageName);
    if (!amplifier) return nullptr;
    // Set explicitly: only a set factor of 1 lets the buffers through untouched.
    g_object_set(amplifier, "amplification", gfloat(1.0), nullptr);
    auto state = std::make_shared<GainState>();
    state->amplifier = amplifier;
    g_object_set_data_full(G_OBJECT(amplifier), kStateKey, new SharedState(state),
                           &DeleteSharedState);
    GstPad* in = gst_element_get_static_pad(amplifier, "sink");
    gst_pad_add_probe(in, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnStageEvent,
                      new SharedState(state), &DeleteSharedState);
    gst_object_unref(in);
    return amplifier;
}

bool SetGainStageMode(GstElement* pipeline, GainMode mode) {
    const ElementRef stage = StageOf(pipeline);
    GainState* state = StateOf(stage);
    if (!state) return false;
    const std::lock_guard lock(state->mutex);
    state->mode = mode;
    return state->Apply();
}
