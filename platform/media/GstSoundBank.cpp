#include "GstSoundBank.h"

#include <gst/audio/audio.h>

#include <atomic>
#include <cstring>
#include <filesystem>

#include "PeakLimiter.h"

namespace {
// Debian's timgm6mb-soundfont.
constexpr const char* kCompactBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr const char* kSynthesiser = "fluiddec";

// At the synthesiser's default gain of 0.2 a four-note piano chord at velocity 100 peaks at
// -25.4 dBFS with the compact bank and at -19.0 dBFS with the large one; these bring it to
// where a recording of the same notes stands.
constexpr double kCompactBankGain = 1.4;
constexpr double kLargeBankGain = 0.67;

// -1 dBFS: room for the resampler's overshoot after the limiter.
constexpr float kLimiterCeiling = 0.891f;

// What the pipeline's hook keeps: the converter's input (ref'd), limited at most once.
struct SynthHook {
    GstPad* audioIn = nullptr;
    std::atomic<bool> limited{false};
    ~SynthHook() {
        if (audioIn) gst_object_unref(audioIn);
    }
};

void DeleteHook(gpointer data, GClosure*) {
    delete static_cast<SynthHook*>(data);
}

// Owned by the probe on the converter's input; touched on its streaming thread only.
struct LimiterState {
    PeakLimiter limiter{kLimiterCeiling};
    int channels = 0;  // 0 while the stream is not interleaved 32-bit float
};

void DeleteLimiter(gpointer data) {
    delete static_cast<LimiterState*>(data);
}

void TakeCaps(LimiterState& state, GstCaps* caps) {
    GstAudioInfo info;
    const bool usable = caps && gst_audio_info_from_caps(&info, caps) &&
                        GST_AUDIO_INFO_FORMAT(&info) == GST_AUDIO_FORMAT_F32 &&
                        GST_AUDIO_INFO_LAYOUT(&info) == GST_AUDIO_LAYOUT_INTERLEAVED &&
                        GST_AUDIO_INFO_CHANNELS(&info) > 0;
    state.channels = usable ? GST_AUDIO_INFO_CHANNELS(&info) : 0;
    if (usable) state.limiter.Configure(state.channels, GST_AUDIO_INFO_RATE(&info));
}

// Runs on the streaming thread that carries the synthesiser's sound into the converter.
GstPadProbeReturn OnSynthData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto& state = *static_cast<LimiterState*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
            GstCaps* caps = nullptr;
            gst_event_parse_caps(event, &caps);
            TakeCaps(state, caps);
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
            state.limiter.Reset();
        }
        return GST_PAD_PROBE_OK;
    }
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || state.channels == 0) return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_PAD_PROBE_OK;
    const std::size_t frames = map.size / (sizeof(float) * std::size_t(state.channels));
    state.limiter.Process(reinterpret_cast<float*>(map.data), frames);
    gst_buffer_unmap(buffer, &map);
    return GST_PAD_PROBE_OK;
}

void LimitFrom(GstPad* audioIn) {
    auto* state = new LimiterState;
    // The stream may have negotiated already when the synthesiser came late.
    if (GstCaps* caps = gst_pad_get_current_caps(audioIn)) {
        TakeCaps(*state, caps);
        gst_caps_unref(caps);
    }
    gst_pad_add_probe(
        audioIn, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
        &OnSynthData, state, &DeleteLimiter);
}

// Runs on whichever thread adds the element to the decoder: a streaming thread, before the
// element starts, so the bank is set before it is loaded.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory || std::strcmp(GST_OBJECT_NAME(factory), kSynthesiser) != 0) return;
    const char* bank = CompactSoundBankPath();
    if (*bank) g_object_set(element, "soundfont", bank, nullptr);
    // The synthesiser's master gain ("synth-gain", 0.2 by default).
    g_object_set(element, "synth-gain", *bank ? kCompactBankGain : kLargeBankGain, nullptr);
    auto& hook = *static_cast<SynthHook*>(data);
    if (!hook.limited.exchange(true)) LimitFrom(hook.audioIn);
}
}  // namespace

const char* CompactSoundBankPath() {
    static const bool installed = [] {
        std::error_code ec;
        return std::filesystem::is_regular_file(kCompactBank, ec);
    }();
    return installed ? kCompactBank : "";
}

void TuneSynthesiser(GstElement* pipeline, GstPad* audioIn) {
    auto* hook = new SynthHook;
    hook->audioIn = GST_PAD(gst_object_ref(audioIn));
    g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(&OnElementAdded), hook,
                          &DeleteHook, GConnectFlags(0));
}
