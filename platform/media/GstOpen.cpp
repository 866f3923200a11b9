#include "GstOpen.h"

#include <gst/gst.h>

#include "GstAudioSink.h"
#include "GstChannel.h"
#include "GstDecodePipeline.h"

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
}  // namespace

void WarmUpGst() {
    if (!GstreamerReady()) return;
    for (const char* name : kPlayingPlugins) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name)) gst_object_unref(plugin);
    }
    // The first pipeline sets up the types of its parts; the audio output is chosen once.
    BuildDecodePipeline("", gst_element_factory_make("fakesink", nullptr));
    FindAudioOutput();
}

MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink) {
    if (!GstreamerReady()) return nullptr;
    return GstChannel::Open(path, sinkDescription, volume, receiver, std::move(sink)).release();
}
