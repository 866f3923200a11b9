#include "ReplayGain.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kReferenceLevel = 89.0;  // dB SPL of the ReplayGain proposal
constexpr double kMaxGainDb = 60.0;       // beyond this a tag is taken as broken
constexpr double kMaxFactor = 10.0;       // +20 dB at most

std::optional<double> ValidGain(const std::optional<double>& gain) {
    if (gain && std::isfinite(*gain) && std::fabs(*gain) <= kMaxGainDb) return gain;
    return std::nullopt;
}

// A peak above full scale (float decoders overshoot a little) counts as full scale.
double ValidPeak(const std::optional<double>& peak) {
    if (!peak || !std::isfinite(*peak) || *peak <= 0.0) return 1.0;
    return std::min(*peak, 1.0);
}
}  // namespace

double ReplayGainFactor(const ReplayGainInfo& info, GainMode mode) {
    if (mode == GainMode::Off) return 1.0;
    const std::optional<double> track = ValidGain(info.trackGain);
    const std::optional<double> album = ValidGain(info.albumGain);
    const bool useAlbum = mode == GainMode::Album ? album.has_value() : !track.has_value();
    const std::optional<double> gain = useAlbum ? album : track;
    if (!gain) return 1.0;
    const double peak = ValidPeak(useAlbum ? info.albumPeak : info.trackPeak);

    double db = *gain;
    if (info.referenceLevel && std::isfinite(*info.referenceLevel))
        db += kReferenceLevel - *info.referenceLevel;
    const double factor = std::pow(10.0, db / 20.0);
    return std::min({factor, 1.0 / peak, kMaxFactor});
}
