// Frame walking for the length of mp3, mp2 and raw AAC files without a duration header.
#include <gtest/gtest.h>

#include <string>

#include "MpegAudioLength.h"

namespace {
// n frames of one header (4 bytes), each padded to its frame length with zeros.
std::string Frames(const char* header, std::size_t frameLength, int n) {
    std::string f(header, 4);
    f.resize(frameLength, '\0');
    std::string out;
    for (int i = 0; i < n; ++i) out += f;
    return out;
}

// n ADTS frames of length bytes (header included), each of blocks raw data blocks.
std::string AdtsFrames(int rateIndex, std::size_t length, int blocks, bool crc, int n) {
    std::string f(length, '\0');
    f[0] = '\xFF';
    f[1] = crc ? '\xF0' : '\xF1';
    f[2] = char(0x40 | (rateIndex << 2));      // AAC LC
    f[3] = char(0x80 | ((length >> 11) & 3));  // two channels
    f[4] = char((length >> 3) & 0xFF);
    f[5] = char(((length & 7) << 5) | 0x1F);
    f[6] = char(0xFC | (blocks - 1));
    std::string out;
    for (int i = 0; i < n; ++i) out += f;
    return out;
}

const char kMp3[] = "\xFF\xFB\x90\x00";    // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes
const char kMp2[] = "\xFF\xFD\xA4\x00";    // MPEG-1 layer II, 192 kbit/s, 48 kHz: 576 bytes
const char kMpeg2[] = "\xFF\xF3\x80\x00";  // MPEG-2 layer III, 64 kbit/s, 22.05 kHz: 208 bytes

TEST(MpegAudioLength, WalksFramesOfEachKind) {
    struct Case {
        std::string bytes;
        std::uint32_t ms;
    };
    const std::string id3v2 =
        std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'x');
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    const Case cases[] = {
        {Frames(kMp3, 417, 100), 2612},  // 115,200 samples at 44.1 kHz
        {id3v2 + Frames(kMp3, 417, 100) + id3v1, 2612},
        {Frames(kMp2, 576, 250), 6000},   // 288,000 samples at 48 kHz
        {Frames(kMpeg2, 208, 50), 1306},  // 576 samples a frame at 22.05 kHz
        {Frames(kMp3, 417, 100) + std::string(300, '\x55'), 2612},  // a cut tail is ignored
    };
    for (const Case& c : cases) EXPECT_EQ(MpegAudioLengthMs(c.bytes), c.ms);
}

TEST(MpegAudioLength, WalksAdtsFrames) {
    const std::string id3v2 =
        std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, 'x');
    const std::string id3v1 = "TAG" + std::string(125, ' ');
    EXPECT_EQ(AdtsLengthMs(AdtsFrames(4, 300, 1, false, 100)), 2321u);  // 102,400 at 44.1 kHz
    EXPECT_EQ(AdtsLengthMs(AdtsFrames(4, 300, 1, true, 100)), 2321u);   // with CRCs
    EXPECT_EQ(AdtsLengthMs(AdtsFrames(3, 500, 2, false, 50)), 2133u);   // two blocks at 48 kHz
    EXPECT_EQ(AdtsLengthMs(id3v2 + AdtsFrames(4, 300, 1, false, 100) + id3v1), 2321u);

    const std::string mixedRates =
        AdtsFrames(4, 300, 1, false, 20) + AdtsFrames(3, 300, 1, false, 20);
    for (const std::string& bytes :
         {mixedRates, AdtsFrames(13, 300, 1, false, 20), AdtsFrames(4, 7, 1, false, 20),
          AdtsFrames(4, 8, 1, true, 20), Frames(kMp3, 417, 100)})
        EXPECT_EQ(AdtsLengthMs(bytes), 0u);
    // Neither walk takes the other's frames.
    EXPECT_EQ(MpegAudioLengthMs(AdtsFrames(4, 300, 1, false, 100)), 0u);
}

TEST(MpegAudioLength, RefusesWhatIsNotACleanRunOfFrames) {
    const std::string garbage(5000, '\x42');
    const std::string mixedRates = Frames(kMp3, 417, 20) + Frames(kMp2, 576, 20);
    const std::string brokenInside = Frames(kMp3, 417, 20) + garbage + Frames(kMp3, 417, 20);
    for (const std::string& bytes :
         {std::string(), garbage, mixedRates, brokenInside, Frames(kMp3, 417, 1)})
        EXPECT_EQ(MpegAudioLengthMs(bytes), 0u);
    EXPECT_EQ(MpegAudioFileLengthMs("/nonexistent/file.mp3"), 0u);
    EXPECT_EQ(MpegAudioFileLengthMs("/tmp"), 0u);
}
}  // namespace
