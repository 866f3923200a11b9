#include "MpegAudioLength.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Frame {
    std::size_t length = 0;
    std::uint32_t samples = 0;
    std::uint32_t sampleRate = 0;
};

// Kilobits per second by [version is MPEG-1][layer 1..3][index].
constexpr std::uint16_t kBitrates[2][3][15] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
};
constexpr std::uint32_t kSampleRates[3] = {44100, 48000, 32000};

// Decodes the frame header at p; false for anything that is not a valid header.
bool ReadHeader(const unsigned char* p, Frame& f) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;    // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layerBits = (p[1] >> 1) & 3;  // 3 layer I, 2 layer II, 1 layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    const int layer = 4 - layerBits;
    const std::uint32_t bitrate = kBitrates[mpeg1][layer - 1][bitrateIndex] * 1000u;
    f.sampleRate = kSampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t padding = (p[2] >> 1) & 1;
    if (layer == 1) {
        f.samples = 384;
        f.length = (12 * bitrate / f.sampleRate + padding) * 4;
    } else {
        f.samples = (layer == 3 && !mpeg1) ? 576 : 1152;
        f.length = f.samples / 8 * bitrate / f.sampleRate + padding;
    }
    return f.length >= 4;
}

// AAC sampling frequencies by ADTS index (13..15 are reserved).
constexpr std::uint32_t kAdtsRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                          22050, 16000, 12000, 11025, 8000,  7350};

// Decodes the ADTS header at p (7 bytes); false for anything that is not one. The length
// counts the header; each raw data block holds 1024 samples.
bool ReadAdtsHeader(const unsigned char* p, Frame& f) {
    if (p[0] != 0xFF || (p[1] & 0xF6) != 0xF0) return false;  // sync, layer 0
    const int rateIndex = (p[2] >> 2) & 0xF;
    if (rateIndex >= 13) return false;
    const std::size_t headerLength = (p[1] & 1) ? 7 : 9;  // 9 with a CRC
    f.length = (std::size_t(p[3] & 3) << 11) | (std::size_t(p[4]) << 3) | (p[5] >> 5);
    f.samples = 1024u * ((p[6] & 3) + 1u);
    f.sampleRate = kAdtsRates[rateIndex];
    return f.length > headerLength;
}

// Size of an ID3v2 tag at the start, 0 when there is none.
std::size_t Id3v2Size(std::string_view b) {
    if (b.size() < 10 || b.substr(0, 3) != "ID3") return 0;
    std::size_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (static_cast<unsigned char>(b[std::size_t(i)]) & 0x80) return 0;
        size = (size << 7) | static_cast<unsigned char>(b[std::size_t(i)]);
    }
    const bool footer = static_cast<unsigned char>(b[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

// Walks frames with read (headerSize bytes each) over bytes, less the ID3 tags at either end.
std::uint32_t WalkFrames(std::string_view bytes, bool (*read)(const unsigned char*, Frame&),
                         std::size_t headerSize) {
    std::size_t pos = Id3v2Size(bytes);
    std::size_t end = bytes.size();
    if (end >= 128 && bytes.substr(end - 128, 3) == "TAG") end -= 128;
    if (pos >= end) return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint64_t samples = 0;
    std::uint32_t rate = 0;
    std::size_t frames = 0;
    while (pos + headerSize <= end) {
        Frame f;
        if (!read(data + pos, f)) break;
        if (rate == 0) rate = f.sampleRate;
        if (f.sampleRate != rate) return 0;
        if (pos + f.length > end) break;  // a cut last frame ends the file
        samples += f.samples;
        pos += f.length;
        ++frames;
    }
    // Only a walk over (nearly) the whole file counts; anything else is not ours to judge.
    if (frames < 2 || end - pos > 2048) return 0;
    return static_cast<std::uint32_t>(samples * 1000 / rate);
}
}  // namespace

std::uint32_t MpegAudioLengthMs(std::string_view bytes) {
    return WalkFrames(bytes, &ReadHeader, 4);
}

std::uint32_t AdtsLengthMs(std::string_view bytes) {
    return WalkFrames(bytes, &ReadAdtsHeader, 7);
}

std::uint32_t MpegAudioFileLengthMs(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    std::uint32_t ms = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const std::string_view bytes(static_cast<const char*>(map), size);
            ms = MpegAudioLengthMs(bytes);
            if (ms == 0) ms = AdtsLengthMs(bytes);
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return ms;
}
