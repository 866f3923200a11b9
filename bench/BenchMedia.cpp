/*
 * Makes the benchmarks' input files in one folder and measures how much silence the encoders put
 * ahead of the tone. Audio goes through a gst-launch-1.0 pipeline joined from a common tone source
 * and an encoder chain picked by kind, while MIDI and playlists are put together in memory and
 * written directly. The silence is found by decoding a file back to raw samples in the same
 * folder. Child processes are waited for, so each call blocks until its file is done or it gives
 * up.
 */
#include "BenchMedia.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {
// Stereo 44.1 kHz (the WMA encoder fails on mono); 100 ms per buffer.
std::string SourceFor(double seconds) {
    // One buffer is 4410 samples, 0.1 s at 44.1 kHz, so 2.5 s takes 25 buffers. The floor of 1
    // also keeps out -1, which GStreamer reads as no end.
    const int buffers = std::max(1, int(std::lround(seconds * 10)));
    return "audiotestsrc num-buffers=" + std::to_string(buffers) +
           " samplesperbuffer=4410 freq=440 volume=0.4 ! audio/x-raw,rate=44100,channels=2 ! "
           "audioconvert ! ";
}

// An empty result means no encoder: Make returns "" for such a kind. Opus needs audioresample
// because its encoder does not take 44.1 kHz.
std::string ChainFor(const std::string& kind) {
    if (kind == "mp3") return "lamemp3enc ! xingmux";
    if (kind == "mp3-cbr") return "lamemp3enc target=bitrate bitrate=128 cbr=true ! mpegaudioparse";
    if (kind == "mp2") return "avenc_mp2 ! mpegaudioparse";
    if (kind == "wav") return "wavenc";
    if (kind == "wma") return "avenc_wmav2 ! asfmux";
    if (kind == "ogg") return "vorbisenc ! oggmux";
    if (kind == "flac") return "flacenc";
    if (kind == "opus") return "audioresample ! opusenc ! oggmux";
    if (kind == "m4a") return "avenc_aac ! mp4mux";
    return {};
}

// Highest byte first, as MIDI wants its numbers: 0x1234 in 4 bytes becomes 00 00 12 34.
void PutBigEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
}
}  // namespace

// The order numbers the playback runs and has to match the labels in BenchFigures.cpp, where index
// 0 is "mp3 (no header)", here "mp3-cbr".
const std::vector<std::string>& BenchMedia::Kinds() {
    static const std::vector<std::string> kinds{"mp3-cbr", "mp3",  "mp2",  "wav", "wma",
                                                "ogg",     "flac", "opus", "m4a", "mid"};
    return kinds;
}

std::string BenchMedia::ExtensionFor(const std::string& kind) {
    if (kind == "mp3-cbr") return ".mp3";
    return "." + kind;
}

// The kind goes into the name because two kinds share an extension: "tone-mp3.mp3" and
// "tone-mp3-cbr.mp3" stay apart. A second call with the same kind and stem overwrites the file,
// whatever its length.
std::string BenchMedia::Make(const std::string& kind, double seconds, const std::string& stem) {
    const std::string path = folder_ + "/" + stem + "-" + kind + ExtensionFor(kind);
    if (kind == "mid") {
        std::ofstream(path, std::ios::binary) << MidiBytes(seconds);
        return path;
    }
    const std::string chain = ChainFor(kind);
    if (chain.empty()) return {};
    // gst-launch takes the pipeline as separate words; the location is the only one that
    // may hold blanks, so it goes as one argument.
    QStringList args = QString::fromStdString(SourceFor(seconds) + chain + " ! filesink")
                           .split(' ', Qt::SkipEmptyParts);
    args.prepend(QStringLiteral("-q"));
    args << QStringLiteral("location=") + QString::fromStdString(path);
    QProcess gst;
    gst.start(QStringLiteral("gst-launch-1.0"), args);
    // waitForFinished is also false when the program could not be started or took over 60 s. The
    // exit status comes before the code, which means nothing after a crash.
    if (!gst.waitForFinished(60000) || gst.exitStatus() != QProcess::NormalExit ||
        gst.exitCode() != 0) {
        return {};
    }
    return path;
}

// The raw file has one fixed name, so calls on the same folder must not overlap.
double BenchMedia::LeadingSilenceMs(const std::string& path, int loud) const {
    const std::string raw = folder_ + "/leading-silence.raw";
    QProcess gst;
    // The player's own decoders: mp3 and mp2 through mpg123, whose output starts later
    // than libav's (which puts a short blip into the encoder's silence).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GST_PLUGIN_FEATURE_RANK"), QStringLiteral("mpg123audiodec:PRIMARY"));
    gst.setProcessEnvironment(env);
    gst.start(QStringLiteral("gst-launch-1.0"),
              {"-q", "filesrc", "location=" + QString::fromStdString(path), "!", "decodebin", "!",
               "audioconvert", "!", "audioresample", "!",
               "audio/x-raw,format=S16LE,rate=44100,channels=2", "!", "filesink",
               "location=" + QString::fromStdString(raw)});
    if (!gst.waitForFinished(60000) || gst.exitCode() != 0) return -1;
    std::ifstream in(raw, std::ios::binary);
    std::int64_t index = 0;
    for (std::int16_t sample = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample);
         ++index) {
        // Left and right samples alternate, so index / 2 is the frame: index 8821 is frame 4410,
        // which gives 100 ms. A loud sample in either channel ends the search.
        if (std::abs(int(sample)) >= loud) return double(index / 2) * 1000 / 44100;
    }
    // Also reached when the file decodes but stays below loud throughout.
    return -1;
}

std::string BenchMedia::MidiBytes(double seconds) {
    // Format 0, 96 ticks per quarter at 120 bpm: one quarter note (0.5 s) per step.
    const int notes = std::max(1, int(std::lround(seconds * 2)));
    std::string track;
    // The lengths are given by hand because the bytes hold NULs, at which a plain literal would
    // end. Change them together with the text.
    track += std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);  // 500000 us per quarter
    track += std::string("\x00\xC0\x00", 3);                  // piano
    for (int i = 0; i < notes; ++i) {
        // Climbs twelve semitones from key 60 and starts over, so note 12 is key 60 again.
        const char key = char(60 + (i % 12));
        track += std::string("\x00\x90", 2) + key + char(0x64);
        track += std::string("\x60\x80", 2) + key + char(0x40);  // 96 ticks later: off
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string bytes("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
    // The track's length stands ahead of its data, so the track is built in full first, its end
    // event included.
    PutBigEndian(bytes, std::uint32_t(track.size()), 4);
    return bytes + track;
}

std::string BenchMedia::MakeM3u(int n, const std::string& trackFolder) {
    const std::string path = folder_ + "/list-" + std::to_string(n) + ".m3u";
    std::string text = "#EXTM3U\r\n";
    for (const std::string& p : Paths(n, trackFolder, "track_")) {
        text += "#EXTINF:000," + p.substr(p.rfind('/') + 1) + "\r\n" + p + "\r\n";
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// n must not be negative: cast for reserve it would become a huge size and throw. Zero gives an
// empty list.
std::vector<std::string> BenchMedia::Paths(int n, const std::string& trackFolder,
                                           const std::string& prefix) {
    std::vector<std::string> paths;
    paths.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        paths.push_back(trackFolder + "/" + prefix + std::to_string(i) + ".mp3");
    return paths;
}
