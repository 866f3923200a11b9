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
}  // namespace

std::uint32_t MpegAudioLengthMs(std::string_view bytes) {
    std::size_t pos = Id3v2Size(bytes);
    std::size_t end = bytes.size();
    if (end >= 128 && bytes.substr(end - 128, 3) == "TAG") end -= 128;
    if (pos >= end) return 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint64_t samples = 0;
    std::uint32_t rate = 0;
    std::size_t frames = 0;
    while (pos + 4 <= end) {
        Frame f;
        if (!ReadHeader(data + pos, f)) break;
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

std::uint32_t MpegAudioFileLengthMs(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    std::uint32_t ms = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ms = MpegAudioLengthMs(std::string_view(static_cast<const char*>(map), size));
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return ms;
}
