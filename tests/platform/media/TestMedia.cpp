#include "TestMedia.h"

#include <gst/gst.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// 3 s of a 440 Hz tone, stereo 44.1 kHz (libav's WMA encoder crashes on mono), then the encoder
// chain.
const char* kSource =
    "audiotestsrc num-buffers=30 samplesperbuffer=4410 freq=440 volume=0.5 ! "
    "audio/x-raw,rate=44100,channels=2 ! audioconvert ! ";

bool RunPipeline(const std::string& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (error) {
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// Format 0, one track, 96 ticks per quarter at 120 bpm: three one-second notes.
std::string MidiBytes() {
    const unsigned char track[] = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000 us per quarter
        0x00, 0xC0, 0x00,                          // piano
        0x00, 0x90, 0x3C, 0x64, 0x81, 0x40, 0x80, 0x3C, 0x40, 0x00, 0x90,
        0x40, 0x64, 0x81, 0x40, 0x80, 0x40, 0x40, 0x00, 0x90, 0x43, 0x64,
        0x81, 0x40, 0x80, 0x43, 0x40, 0x00, 0xFF, 0x2F, 0x00,  // end of track
    };
    std::string bytes("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
    const std::uint32_t n = sizeof(track);
    bytes += char(n >> 24);
    bytes += char(n >> 16);
    bytes += char(n >> 8);
    bytes += char(n);
    bytes.append(reinterpret_cast<const char*>(track), n);
    return bytes;
}
}  // namespace

const std::vector<MediaKind>& TestMedia::Kinds() {
    static const std::vector<MediaKind> kinds{
        {"Mp3Xing", "xing.mp3"}, {"Mp3Plain", "plain.mp3"}, {"Mp2", "tone.mp2"},
        {"Wav", "tone.wav"},     {"Wma", "tone.wma"},       {"Ogg", "tone.ogg"},
        {"Mid", "notes.mid"},
    };
    return kinds;
}

const TestMedia& TestMedia::Get() {
    static const TestMedia media;
    return media;
}

TestMedia::TestMedia() {
    gst_init(nullptr, nullptr);
    GstElementFactory* libavMp2 = gst_element_factory_find("avenc_mp2");
    const std::string mp2Encoder = libavMp2 ? "avenc_mp2" : "twolame";
    if (libavMp2) gst_object_unref(libavMp2);
    const std::vector<std::pair<std::string, std::string>> chains{
        {"xing.mp3", "lamemp3enc ! xingmux"},
        {"plain.mp3", "lamemp3enc target=bitrate bitrate=128 cbr=true ! mpegaudioparse"},
        {"tone.mp2", mp2Encoder + " ! mpegaudioparse"},
        {"tone.wav", "wavenc"},
        {"tone.wma", "avenc_wmav2 ! asfmux"},
        {"tone.ogg", "vorbisenc ! oggmux"},
    };
    for (const auto& [file, chain] : chains) {
        if (!RunPipeline(std::string(kSource) + chain + " ! filesink location=\"" + Path(file) +
                         "\"")) {
            missing_ += (missing_.empty() ? "" : ", ") + file;
        }
    }
    Write("notes.mid", MidiBytes());
}

std::string TestMedia::Path(const std::string& file) const {
    return dir_.path().toStdString() + "/" + file;
}

std::string TestMedia::Write(const std::string& file, const std::string& bytes) const {
    const std::string path = Path(file);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string TestMedia::Generate(const std::string& file, const std::string& chain) const {
    const std::string path = Path(file);
    return RunPipeline(chain + " ! filesink location=\"" + path + "\"") ? path : std::string();
}

std::string TestMedia::ReadAll(const std::string& file) const {
    std::ifstream in(Path(file), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

double TestMedia::WavRms(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    const auto data = bytes.find("data", 12);
    if (data == std::string::npos) return -1;
    const std::size_t begin = data + 8;
    if (begin > bytes.size()) return -1;
    std::uint32_t size = 0;
    std::memcpy(&size, bytes.data() + data + 4, 4);
    // A recording cut short has no final size: then the samples run to the file's end.
    if (size == 0 || size > bytes.size() - begin) size = std::uint32_t(bytes.size() - begin);
    const std::size_t count = size / 2;
    if (count == 0) return -1;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t s;
        std::memcpy(&s, bytes.data() + begin + 2 * i, 2);
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(count));
}
