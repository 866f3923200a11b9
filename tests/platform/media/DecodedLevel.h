#pragma once
// Levels of a file as the player's own decoding pipeline (BuildDecodePipeline, real elements)
// gives it, decoded as fast as it goes into 32-bit float samples.
#include <cstddef>
#include <string>
#include <vector>

#include "GainMode.h"

struct DecodedLevel {
    bool ok = false;             // decoded to its end
    std::vector<float> samples;  // interleaved
    int channels = 0;
    int rate = 0;

    // Root-mean-square and peak over the samples, leaving out edgeMs at either end (where
    // lossy encoders ramp), in dB of full scale.
    double RmsDb(int edgeMs = 100) const;
    double PeakDb(int edgeMs = 0) const;
    double Peak(int edgeMs = 0) const;  // linear
};

// Decodes path to its end with the pipeline's ReplayGain stage in mode.
DecodedLevel DecodeLevel(const std::string& path, GainMode mode);
