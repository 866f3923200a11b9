#pragma once
// Which ReplayGain a stream is played at: none, the track's own, or the album's (each falls
// back to the other when the file carries only that one).
#include <cstdint>

enum class GainMode : std::uint8_t { Off, Track, Album };
