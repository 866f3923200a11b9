#include "GstOpen.h"

#include <gst/audio/streamvolume.h>
#include <gst/gst.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "GstAudioSink.h"
#include "GstChannel.h"
#include "GstDecodePipeline.h"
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

// An MPEG-1 Layer III frame of digital silence: 128 kb/s, 44.1 kHz, stereo, no CRC
// (417 bytes); all-zero side information codes no spectral data.
constexpr unsigned char kSilentFrameHeader[] = {0xFF, 0xFB, 0x90, 0x00};
constexpr std::size_t kSilentFrameBytes = 417;
constexpr int kSilentFrames = 4;

// Prerolls a few frames of silent mp3 through a track's whole pipeline into the audio
// output, at a volume that is not unity, and closes it unplayed. The first track then
// finds the decoders' types set up, the converters' and the volume's routines compiled
// and the output's first connection made, which otherwise add 5-10 ms to the first play.
// The frames live in an anonymous memory file; nothing is written to disk.
void PrerollSilentMp3() {
    const int fd = memfd_create("tunewick-silence", MFD_CLOEXEC);
    if (fd < 0) return;
    std::string frame(kSilentFrameBytes, '\0');
    frame.replace(0, sizeof kSilentFrameHeader, reinterpret_cast<const char*>(kSilentFrameHeader),
                  sizeof kSilentFrameHeader);
    bool written = true;
    for (int i = 0; i < kSilentFrames && written; ++i)
        written = write(fd, frame.data(), frame.size()) == ssize_t(frame.size());
    if (written) {
        const ElementRef pipeline = BuildDecodePipeline("/proc/self/fd/" + std::to_string(fd),
                                                        NewAudioOutput(std::string()));
        if (pipeline) {
            if (GstElement* volume =
                    gst_bin_get_by_interface(GST_BIN(pipeline.get()), GST_TYPE_STREAM_VOLUME)) {
                gst_stream_volume_set_volume(GST_STREAM_VOLUME(volume),
                                             GST_STREAM_VOLUME_FORMAT_LINEAR, 0.5);
                gst_object_unref(volume);
            }
            if (gst_element_set_state(pipeline.get(), GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE)
                gst_element_get_state(pipeline.get(), nullptr, nullptr, kWarmUpPrerollTimeout);
            gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        }
    }
    close(fd);
}
}  // namespace

void WarmUpGst() {
    if (!GstreamerReady()) return;
    for (const char* name : kPlayingPlugins) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name)) gst_object_unref(plugin);
    }
    // The first pipeline sets up the types of its parts; the audio output is chosen once.
    BuildDecodePipeline("", gst_element_factory_make("fakesink", nullptr));
    FindAudioOutput();
    PrerollSilentMp3();
}

MediaChannel* OpenGstChannel(const std::string& path, const std::string& sinkDescription,
                             std::int32_t volume, QObject* receiver, MediaChannel::EndSink sink) {
    if (!GstreamerReady()) return nullptr;
    return GstChannel::Open(path, sinkDescription, volume, receiver, std::move(sink)).release();
}
