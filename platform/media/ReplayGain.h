#pragma once
// The gain a stream is played at from what its ReplayGain tags say (no GStreamer here).
// Gains are in dB against the tags' reference level, peaks linear (1.0 is full scale).
#include <optional>

#include "GainMode.h"

struct ReplayGainInfo {
    std::optional<double> trackGain;
    std::optional<double> trackPeak;
    std::optional<double> albumGain;
    std::optional<double> albumPeak;
    std::optional<double> referenceLevel;  // dB SPL the gains were computed against

    bool Empty() const { return !trackGain && !trackPeak && !albumGain && !albumPeak; }
};

// The linear factor for mode: the chosen gain (the other one when the file lacks it), moved
// to the usual 89 dB reference, and held down so that the matching peak (1.0 when the file
// does not say it) never passes full scale. 1.0 when off or when the file carries no gain;
// gains and peaks that no analysis can give are ignored.
double ReplayGainFactor(const ReplayGainInfo& info, GainMode mode);
