/*
 * Fills a cache folder with symbolic links to the listed plugins and redirects GStreamer's plugin
 * path and registry there through the environment. Apply works on the folder first and touches the
 * environment only at its end, so an early return leaves GStreamer's variables as they were. What
 * it replaced is kept in one static record, which Restore uses once and clears. GStreamer has to
 * start between the two calls, since it reads the variables as it initialises.
 */
#include "GstPluginSet.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <optional>

namespace {
// Sources, containers, tags, decoders and audio outputs for mp3, mp2, wav, wma, ogg and
// MIDI, the playing machinery, and the length scan.
constexpr const char* kPlugins[] = {"coreelements", "playback",     "typefindfunctions",
                                    "pbtypes",      "audioconvert", "audioresample",
                                    "volume",       "autodetect",   "pulseaudio",
                                    "alsa",         "pipewire",     "jack",
                                    "oss4",         "ossaudio",     "audioparsers",
                                    "id3demux",     "apetag",       "icydemux",
                                    "mpg123",       "libav",        "asf",
                                    "ogg",          "vorbis",       "opus",
                                    "flac",         "wavparse",     "alaw",
                                    "mulaw",        "adpcmdec",     "fluidsynthmidi",
                                    "midi"};

constexpr const char* kPathVariable = "GST_PLUGIN_SYSTEM_PATH_1_0";
constexpr const char* kRegistryVariable = "GST_REGISTRY_1_0";

// An empty registry means the variable was unset, which differs from set but empty: Restore unsets
// it in the first case and writes the empty value back in the second.
struct Saved {
    bool applied = false;
    std::optional<QByteArray> registry;
};

Saved& State() {
    static Saved saved;
    return saved;
}
}  // namespace

void GstPluginSet::Apply() {
    if (State().applied || qEnvironmentVariableIsSet(kPathVariable) ||
        qEnvironmentVariableIsSet("GST_PLUGIN_SYSTEM_PATH"))
        return;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) return;
    const QString folder = cache + QStringLiteral("/tunewick/gst-plugins");
    if (!QDir().mkpath(folder)) return;
    int linked = 0;
    for (const char* name : kPlugins) {
        const QString file = QStringLiteral("libgst") + QLatin1String(name) + QStringLiteral(".so");
        const QString target = QStringLiteral(TW_GST_PLUGINS_DIR "/") + file;
        const QString link = folder + '/' + file;
        if (!QFile::exists(target)) {
            QFile::remove(link);  // a plugin since uninstalled
            continue;
        }
        // A missing link yields an empty target, so this one test catches both an absent link and
        // one pointing elsewhere. The old entry has to go first, because QFile::link does not
        // overwrite. A link already right is left alone and still counted.
        if (QFile::symLinkTarget(link) != target) {
            QFile::remove(link);
            if (!QFile::link(target, link)) continue;
        }
        ++linked;
    }
    // Without the core plugins the full set stays, whatever the reason.
    if (linked == 0 || !QFile::exists(folder + QStringLiteral("/libgstplayback.so"))) return;
    Saved& saved = State();
    saved.applied = true;
    if (qEnvironmentVariableIsSet(kRegistryVariable)) saved.registry = qgetenv(kRegistryVariable);
    qputenv(kPathVariable, QFile::encodeName(folder));
    qputenv(kRegistryVariable,
            QFile::encodeName(cache + QStringLiteral("/tunewick/gst-registry.bin")));
}

void GstPluginSet::Restore() {
    Saved& saved = State();
    if (!saved.applied) return;
    saved.applied = false;
    // Unsetting is enough here: Apply goes ahead only when this variable was not set, so there is
    // no earlier value to keep.
    qunsetenv(kPathVariable);
    if (saved.registry)
        qputenv(kRegistryVariable, *saved.registry);
    else
        qunsetenv(kRegistryVariable);
    saved.registry.reset();
}
