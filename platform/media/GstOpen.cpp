#include "GstOpen.h"

#include <gst/gst.h>

#include <string>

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
    // The first pipeline sets up the types of its parts.
    BuildDecodePipeline("", gst_element_factory_make("fakesink", nullptr));
    // Chosen here, off the UI thread: a sound server is tried with a connection of its own.
    GstAudioOutput::Current();
}

MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink,
                             const std::atomic<bool>* cancelled) {
    if (!GstreamerReady()) return nullptr;
    bool outputFailed = false;
    std::unique_ptr<GstChannel> channel =
        GstChannel::Open(path, sinkDescription, volume, receiver, sink, cancelled, outputFailed);
    // The output went away, or a restarted sound server left its connection dead (sinks
    // share it while any lives): choose the output afresh, with every closed pipeline let
    // go of, and try once more.
    if (!channel && outputFailed && sinkDescription.empty() && !(cancelled && cancelled->load())) {
        GstAudioOutput::Forget();
        GstReaper::ReleaseAllNow();
        channel = GstChannel::Open(path, sinkDescription, volume, receiver, std::move(sink),
                                   cancelled, outputFailed);
    }
    return channel.release();
}
