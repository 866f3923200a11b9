#pragma once
// The playing time of an MPEG audio file (mp3, mp2, raw AAC in ADTS frames) found by
// walking its frame headers: exact for constant and variable bit rates, and far quicker
// than decoding. Used when a file carries no duration of its own (no Xing or VBRI header;
// ADTS never has one).
#include <cstdint>
#include <string>
#include <string_view>

// 0 when the bytes are not a clean run of MPEG audio frames (the caller then asks a
// slower, more forgiving method).
std::uint32_t MpegAudioLengthMs(std::string_view bytes);
std::uint32_t AdtsLengthMs(std::string_view bytes);
// Either walk over the file's bytes, whichever recognises them.
std::uint32_t MpegAudioFileLengthMs(const std::string& path);
