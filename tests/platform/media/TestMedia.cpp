/*
 * Makes the audio files that the media tests play. The first call of Get builds one shared
 * instance, whose constructor encodes the same generated tone through a list of encoder chains and
 * adds a hand-built MIDI file; a chain that fails is noted in missing_ and the rest still run.
 * Further files are made on request by WriteTagged, Encode and Generate, which share RunPipeline
 * and answer an empty string when it fails. Files are named through Path, so reusing a name
 * overwrites the earlier file.
 */
#include "TestMedia.h"

#include <gst/gst.h>
#include <gst/tag/tag.h>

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

// Sets tags on every element of the pipeline that writes them.
void SetTags(GstElement* pipeline, const GstTagList* tags) {
    GstIterator* it = gst_bin_iterate_all_by_interface(GST_BIN(pipeline), GST_TYPE_TAG_SETTER);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        // REPLACE lets a given tag win over one of the same name already set on the element. This
        // has to happen before the pipeline plays, as encoders write tags in the header.
        gst_tag_setter_merge_tags(GST_TAG_SETTER(g_value_get_object(&item)), tags,
                                  GST_TAG_MERGE_REPLACE);
        // Each item holds a reference to its element; unsetting drops it and empties the value for
        // the next round.
        g_value_unset(&item);
    }
    gst_iterator_free(it);
}

// Blocks until the pipeline has ended, for 20 s at most. A description that doesn't parse, an
// error message and a timeout all give false.
bool RunPipeline(const std::string& description, const GstTagList* tags = nullptr) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // The parser can report an error and still hand back a partly built pipeline, so both are
    // released.
    if (error) {
        g_clear_error(&error);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    if (tags) SetTags(pipeline, tags);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // End of stream arrives once the sink has taken everything. The wait returns null on a
    // timeout, hence the null checks below.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // GStreamer requires the NULL state before the last reference goes; it also closes the output
    // file, so the caller can read it straight away.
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
    // The length is passed because the literal contains zero bytes, at the first of which a plain
    // C string would end.
    std::string bytes("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
    const std::uint32_t n = sizeof(track);
    // MIDI lengths are big-endian: the 41 track bytes give 0, 0, 0, 41.
    bytes += char(n >> 24);
    bytes += char(n >> 16);
    bytes += char(n >> 8);
    bytes += char(n);
    bytes.append(reinterpret_cast<const char*>(track), n);
    return bytes;
}
}  // namespace

// Each file named here needs a matching entry in the constructor's chains, except notes.mid, which
// is written directly.
const std::vector<MediaKind>& TestMedia::Kinds() {
    static const std::vector<MediaKind> kinds{
        {"Mp3Xing", "xing.mp3"}, {"Mp3Plain", "plain.mp3"}, {"Mp2", "tone.mp2"},
        {"Wav", "tone.wav"},     {"Wma", "tone.wma"},       {"Ogg", "tone.ogg"},
        {"Mid", "notes.mid"},    {"Flac", "tone.flac"},     {"Opus", "tone.opus"},
        {"OggFlac", "tone.oga"}, {"M4a", "tone.m4a"},       {"AacAdts", "tone.aac"},
    };
    return kinds;
}

// The static is built once, even with several threads, so the first caller waits for all the
// encoding.
const TestMedia& TestMedia::Get() {
    static const TestMedia media;
    return media;
}

TestMedia::TestMedia() {
    gst_init(nullptr, nullptr);
    GstElementFactory* libavMp2 = gst_element_factory_find("avenc_mp2");
    const std::string mp2Encoder = libavMp2 ? "avenc_mp2" : "twolame";
    if (libavMp2) gst_object_unref(libavMp2);
    const std::string aacEncoder = AacEncoder();
    const std::vector<std::pair<std::string, std::string>> chains{
        {"xing.mp3", "lamemp3enc ! xingmux"},
        {"plain.mp3", "lamemp3enc target=bitrate bitrate=128 cbr=true ! mpegaudioparse"},
        {"tone.mp2", mp2Encoder + " ! mpegaudioparse"},
        {"tone.wav", "wavenc"},
        {"tone.wma", "avenc_wmav2 ! asfmux"},
        {"tone.ogg", "vorbisenc ! oggmux"},
        {"tone.flac", "flacenc"},
        {"tone.opus", "audioresample ! opusenc ! oggmux"},
        {"tone.oga", "flacenc ! oggmux"},
        {"tone.m4a", aacEncoder + " ! mp4mux"},
        {"tone.aac", aacEncoder + " ! aacparse ! audio/mpeg,stream-format=adts"},
    };
    for (const auto& [file, chain] : chains) {
        if (!RunPipeline(std::string(kSource) + chain + " ! filesink location=\"" + Path(file) +
                         "\"")) {
            // Names are joined as in "tone.mp2, tone.wma"; the string stays empty when every chain
            // worked.
            missing_ += (missing_.empty() ? "" : ", ") + file;
        }
    }
    Write("notes.mid", MidiBytes());
}

// Static, so it may run before any instance exists: it initialises GStreamer itself, which does no
// harm when repeated. The fallback's presence isn't checked here; without it, the pipeline using
// it fails.
std::string TestMedia::AacEncoder() {
    gst_init(nullptr, nullptr);
    GstElementFactory* libav = gst_element_factory_find("avenc_aac");
    if (!libav) return "fdkaacenc";
    gst_object_unref(libav);
    return "avenc_aac";
}

std::string TestMedia::CoverPng() {
    static const unsigned char png[] = {
        0x89, 'P',  'N',  'G',  0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I',  'H',
        'D',  'R',  0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
        0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 'I',  'D',  'A',  'T',  0x78,
        0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x2E, 0x8E,
        0x1D, 0xBB, 0x00, 0x00, 0x00, 0x00, 'I',  'E',  'N',  'D',  0xAE, 0x42, 0x60, 0x82,
    };
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

std::string TestMedia::WriteTagged(const std::string& file, const std::string& chain,
                                   bool withCover) const {
    GstTagList* tags =
        gst_tag_list_new(GST_TAG_TITLE, kTagTitle, GST_TAG_ARTIST, kTagArtist, GST_TAG_ALBUM,
                         kTagAlbum, GST_TAG_TRACK_NUMBER, kTagTrackNumber, nullptr);
    if (withCover) {
        const std::string png = CoverPng();
        GstSample* cover =
            gst_tag_image_data_to_image_sample(reinterpret_cast<const guint8*>(png.data()),
                                               guint(png.size()), GST_TAG_IMAGE_TYPE_FRONT_COVER);
        if (cover) {
            gst_tag_list_add(tags, GST_TAG_MERGE_APPEND, GST_TAG_IMAGE, cover, nullptr);
            // The tag list holds its own reference to the sample, so this one is dropped.
            gst_sample_unref(cover);
        }
    }
    const std::string path = Path(file);
    const bool ok =
        RunPipeline(std::string(kSource) + chain + " ! filesink location=\"" + path + "\"", tags);
    gst_tag_list_unref(tags);
    return ok ? path : std::string();
}

// The chain receives raw stereo from kSource: 30 buffers of 4410 samples at 44100 Hz make 3 s. The
// tags stay the caller's to release, and null means none.
std::string TestMedia::Encode(const std::string& file, const std::string& chain,
                              const GstTagList* tags) const {
    const std::string path = Path(file);
    return RunPipeline(std::string(kSource) + chain + " ! filesink location=\"" + path + "\"", tags)
               ? path
               : std::string();
}

// The result is placed between double quotes in pipeline descriptions, so a file name must not
// contain one.
std::string TestMedia::Path(const std::string& file) const {
    return dir_.path().toStdString() + "/" + file;
}

std::string TestMedia::Write(const std::string& file, const std::string& bytes) const {
    const std::string path = Path(file);
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Unlike Encode, the chain must bring its own source.
std::string TestMedia::Generate(const std::string& file, const std::string& chain) const {
    const std::string path = Path(file);
    return RunPipeline(chain + " ! filesink location=\"" + path + "\"") ? path : std::string();
}

// A file that can't be opened reads as an empty string.
std::string TestMedia::ReadAll(const std::string& file) const {
    std::ifstream in(Path(file), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes a full path, not a name for Path, and expects 16-bit samples. The result is in sample
// units over all channels together: a sine peaking at 16384 gives about 11585. Silence gives 0,
// and -1 means no samples were found.
double TestMedia::WavRms(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    // The search skips the 12-byte RIFF header; the samples follow the four-letter id and its
    // 4-byte size.
    const auto data = bytes.find("data", 12);
    if (data == std::string::npos) return -1;
    const std::size_t begin = data + 8;
    // Keeps the size read below inside the buffer and the subtraction after it from wrapping.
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
        // Summed as double, since two squares of -32768 already exceed a 32-bit int.
        sum += double(s) * s;
    }
    return std::sqrt(sum / double(count));
}
