// ReplayGain through the player's own decoding pipeline, on files tagged the ways taggers
// write them: Vorbis comments (FLAC, Ogg Vorbis, Opus), ID3v2 TXXX frames and APEv2 tags
// (mp3), freeform items (m4a). Levels are measured against the same file without tags.
#include <gst/tag/tag.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DecodedLevel.h"
#include "GstMediaDevice.h"
#include "TestMedia.h"

namespace {
constexpr double kTolerance = 0.5;  // dB
// The tone the test media holds: a sine of amplitude 0.5.
constexpr double kTonePeak = 0.5;
constexpr double kTrackGain = -10.0;
constexpr double kAlbumGain = -4.0;

GstTagList* GainTags(double trackGain, double trackPeak, double albumGain, double albumPeak) {
    return gst_tag_list_new(GST_TAG_TRACK_GAIN, trackGain, GST_TAG_TRACK_PEAK, trackPeak,
                            GST_TAG_ALBUM_GAIN, albumGain, GST_TAG_ALBUM_PEAK, albumPeak, nullptr);
}

std::string BigEndian32(std::uint32_t n) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out += char((n >> shift) & 0xFF);
    return out;
}

// An ID3v2.3 tag of TXXX frames, as taggers write ReplayGain into mp3 files.
std::string Id3Tag(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string body;
    for (const auto& [description, value] : frames) {
        const std::string content = std::string(1, '\0') + description + '\0' + value;
        body +=
            "TXXX" + BigEndian32(std::uint32_t(content.size())) + std::string(2, '\0') + content;
    }
    std::string tag("ID3\x03\x00\x00", 6);
    const auto n = std::uint32_t(body.size());
    for (int shift = 21; shift >= 0; shift -= 7) tag += char((n >> shift) & 0x7F);
    return tag + body;
}

// How a format's tags are written.
enum class TagWay {
    Writer,       // by the chain's own tag writer
    Id3Txxx,      // in an ID3v2 tag of TXXX frames put before the encoded file
    Mp4Freeform,  // in freeform atoms put into the MP4 file's item list
};

struct Format {
    const char* name;
    std::string chain;  // encoder and tag writer
    TagWay way;
};

std::string Box(const char* type, const std::string& body) {
    return BigEndian32(std::uint32_t(8 + body.size())) + type + body;
}

// An iTunes-style freeform item ("----"), as taggers write ReplayGain into MP4 files.
std::string FreeformItem(const std::string& name, const std::string& value) {
    const std::string noFlags(4, '\0');
    return Box("----", Box("mean", noFlags + "com.apple.iTunes") + Box("name", noFlags + name) +
                           Box("data", BigEndian32(1) + noFlags + value));
}

// Puts items at the end of the item list of the file's movie-level metadata
// (moov/udta/meta/ilst), growing every box around them; "" when the file has no such list.
std::string WithItems(std::string file, const std::string& items) {
    const auto size = [&](std::size_t at) {
        return std::size_t(std::uint8_t(file[at])) << 24 |
               std::size_t(std::uint8_t(file[at + 1])) << 16 |
               std::size_t(std::uint8_t(file[at + 2])) << 8 |
               std::size_t(std::uint8_t(file[at + 3]));
    };
    // The child of type in [begin, end), the last one when several.
    const auto child = [&](std::size_t begin, std::size_t end, const char* type) {
        std::size_t found = std::string::npos;
        for (std::size_t at = begin; at + 8 <= end && size(at) >= 8; at += size(at))
            if (file.compare(at + 4, 4, type) == 0) found = at;
        return found;
    };
    std::vector<std::size_t> path;
    std::size_t box = child(0, file.size(), "moov");
    for (const char* type : {"udta", "meta", "ilst"}) {
        if (box == std::string::npos) return {};
        path.push_back(box);
        const std::size_t skip = file.compare(box + 4, 4, "meta") == 0 ? 12 : 8;
        box = child(box + skip, box + size(box), type);
    }
    if (box == std::string::npos) return {};
    path.push_back(box);
    const std::size_t end = box + size(box);
    for (const std::size_t at : path)
        file.replace(at, 4, BigEndian32(std::uint32_t(size(at) + items.size())));
    file.insert(end, items);
    return file;
}

// Writes file twice, as file and "plain-" + file, with and without tags; the paths.
std::pair<std::string, std::string> WritePair(const Format& format, const std::string& file,
                                              GstTagList* tags) {
    const TestMedia& media = TestMedia::Get();
    std::string tagged;
    std::string plain;
    if (format.way == TagWay::Writer) {
        plain = media.Encode("plain-" + file, format.chain, nullptr);
        tagged = media.Encode(file, format.chain, tags);
    } else {
        double trackGain = 0, trackPeak = 0, albumGain = 0, albumPeak = 0;
        gst_tag_list_get_double(tags, GST_TAG_TRACK_GAIN, &trackGain);
        gst_tag_list_get_double(tags, GST_TAG_TRACK_PEAK, &trackPeak);
        gst_tag_list_get_double(tags, GST_TAG_ALBUM_GAIN, &albumGain);
        gst_tag_list_get_double(tags, GST_TAG_ALBUM_PEAK, &albumPeak);
        const auto text = [](double v) { return std::to_string(v); };
        const std::vector<std::pair<std::string, std::string>> values{
            {"replaygain_track_gain", text(trackGain) + " dB"},
            {"replaygain_track_peak", text(trackPeak)},
            {"replaygain_album_gain", text(albumGain) + " dB"},
            {"replaygain_album_peak", text(albumPeak)}};
        if (format.way == TagWay::Id3Txxx) {
            plain = media.Encode("plain-" + file, format.chain, nullptr);
            tagged = media.Write(file, Id3Tag(values) + media.ReadAll("plain-" + file));
        } else {
            // A title gives the file the item list the gains join.
            GstTagList* title = gst_tag_list_new(GST_TAG_TITLE, "t", nullptr);
            plain = media.Encode("plain-" + file, format.chain, title);
            gst_tag_list_unref(title);
            std::string items;
            for (const auto& [name, value] : values) items += FreeformItem(name, value);
            const std::string bytes = WithItems(media.ReadAll("plain-" + file), items);
            if (!bytes.empty()) tagged = media.Write(file, bytes);
        }
    }
    gst_tag_list_unref(tags);
    return {tagged, plain};
}

class ReplayGainLevelTest : public ::testing::TestWithParam<Format> {
  protected:
    // The level of path in mode, in dB against the untagged file in the same mode.
    double GainOf(const std::string& tagged, const std::string& plain, GainMode mode) {
        const DecodedLevel with = DecodeLevel(tagged, mode);
        const DecodedLevel without = DecodeLevel(plain, mode);
        EXPECT_TRUE(with.ok && without.ok);
        return with.RmsDb() - without.RmsDb();
    }
};

TEST_P(ReplayGainLevelTest, PlaysAtTheGainOfTheMode) {
    const Format& f = GetParam();
    const auto [tagged, plain] = WritePair(f, std::string("gain-") + f.name,
                                           GainTags(kTrackGain, kTonePeak, kAlbumGain, kTonePeak));
    ASSERT_FALSE(tagged.empty() || plain.empty());
    const struct {
        GainMode mode;
        double db;
    } modes[] = {{GainMode::Track, kTrackGain}, {GainMode::Album, kAlbumGain}, {GainMode::Off, 0}};
    for (const auto& m : modes) {
        const double db = GainOf(tagged, plain, m.mode);
        EXPECT_NEAR(db, m.db, kTolerance) << "mode " << int(m.mode);
        std::printf("[ level ] %s mode %d: %+.2f dB (tags: track %.1f, album %.1f)\n", f.name,
                    int(m.mode), db, kTrackGain, kAlbumGain);
    }
    // The untagged file itself plays at unity: its tone stands where it was encoded.
    const DecodedLevel untagged = DecodeLevel(plain, GainMode::Album);
    EXPECT_NEAR(untagged.PeakDb(100), 20 * std::log10(kTonePeak), kTolerance);
}

// A gain that would push the peak past full scale stops where the peak tag reaches it.
TEST_P(ReplayGainLevelTest, PeakTagKeepsAPositiveGainFromClipping) {
    const Format& f = GetParam();
    const auto [tagged, plain] =
        WritePair(f, std::string("loud-") + f.name, GainTags(12.0, kTonePeak, 12.0, kTonePeak));
    ASSERT_FALSE(tagged.empty() || plain.empty());
    const double db = GainOf(tagged, plain, GainMode::Track);
    EXPECT_NEAR(db, 20 * std::log10(1.0 / kTonePeak), kTolerance);
    std::printf("[ level ] %s +12 dB, peak 0.5: %+.2f dB\n", f.name, db);
    // Lossy decoders overshoot the tone's peak by a little; no more than that.
    EXPECT_LT(DecodeLevel(tagged, GainMode::Track).Peak(), 1.03);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReplayGainLevelTest,
    ::testing::Values(Format{"flac", "flacenc", TagWay::Writer},
                      Format{"ogg", "vorbisenc ! oggmux", TagWay::Writer},
                      Format{"opus", "audioresample ! opusenc ! oggmux", TagWay::Writer},
                      Format{"mp3id3", "lamemp3enc ! xingmux", TagWay::Id3Txxx},
                      Format{"mp3ape", "lamemp3enc ! apev2mux", TagWay::Writer},
                      Format{"m4a", TestMedia::AacEncoder() + " ! mp4mux", TagWay::Mp4Freeform}),
    [](const auto& p) { return std::string(p.param.name); });

// The device: a mode given after the open but before the play (the form does this when
// shuffle changes) is heard from the first sample, and one given while it plays from then on.
TEST(ReplayGainDeviceTest, ModeChangedBeforeThePlayIsHeardFromTheStart) {
    gst_init(nullptr, nullptr);
    const TestMedia& media = TestMedia::Get();
    const std::string path = media.Encode("device.flac", "flacenc",
                                          GainTags(kTrackGain, kTonePeak, kAlbumGain, kTonePeak));
    ASSERT_FALSE(path.empty());
    const std::string recording = media.Path("device-rec.wav");
    GstMediaDevice device;
    device.SetOpenWait(std::chrono::seconds(30));  // opened before the mode changes
    std::vector<NotifyCode> codes;
    device.SetNotifyHandler([&](std::uint16_t, NotifyCode code) { codes.push_back(code); });
    device.SetAudioSinkDescription(
        "audioconvert ! audio/x-raw,format=S16LE,channels=1 ! wavenc ! filesink location=\"" +
        recording + "\"");
    const std::uint16_t id = device.Open(path, "");  // album gain, the device's first mode
    ASSERT_NE(id, 0);
    device.SetGainMode(GainMode::Track);
    device.Play(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !codes.empty(); }, 15000));
    device.Close(id);
    const std::string wav = media.ReadAll("device-rec.wav");
    const std::size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos);
    // The first 50 ms and the rest, against the tone at track gain.
    const auto rmsDb = [&](std::size_t from, std::size_t count) {
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::int16_t s;
            std::memcpy(&s, wav.data() + data + 8 + 2 * (from + i), 2);
            sum += double(s) * s;
        }
        return 20 * std::log10(std::sqrt(sum / double(count)) / 32768.0);
    };
    const double expected = 20 * std::log10(kTonePeak / std::sqrt(2.0)) + kTrackGain;
    EXPECT_NEAR(rmsDb(0, 2205), expected, kTolerance) << "the held start kept the old gain";
    EXPECT_NEAR(rmsDb(22050, 44100), expected, kTolerance);
}
}  // namespace
