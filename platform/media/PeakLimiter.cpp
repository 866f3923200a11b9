#include "PeakLimiter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kHoldSeconds = 0.02;     // longer than a period of a low bass note
constexpr double kReleaseSeconds = 0.25;  // time constant of the way back to unity
}  // namespace

PeakLimiter::PeakLimiter(float ceiling) : ceiling_(ceiling) {}

void PeakLimiter::Configure(int channels, int rate) {
    if (channels == channels_ && rate == rate_) return;
    channels_ = channels;
    rate_ = rate;
    holdFrames_ = rate > 0 ? std::uint32_t(kHoldSeconds * rate) : 0;
    release_ = rate > 0 ? float(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate))) : 1.0f;
    Reset();
}

void PeakLimiter::Reset() {
    gain_ = 1.0f;
    holdLeft_ = 0;
}

void PeakLimiter::Process(float* samples, std::size_t frames) {
    if (channels_ <= 0) return;
    const auto channels = std::size_t(channels_);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * channels;
        float peak = 0.0f;
        bool finite = true;
        for (std::size_t c = 0; c < channels; ++c) {
            finite = finite && std::isfinite(frame[c]);
            peak = std::max(peak, std::fabs(frame[c]));
        }
        // A frame holding NaN or infinity is silenced rather than passed on at full scale.
        if (!finite) {
            std::fill(frame, frame + channels, 0.0f);
            continue;
        }
        const float allowed = peak > ceiling_ ? ceiling_ / peak : 1.0f;
        if (allowed < gain_) {
            gain_ = allowed;
            holdLeft_ = holdFrames_;
        } else if (holdLeft_ > 0) {
            --holdLeft_;
        } else {
            gain_ = std::min(allowed, gain_ + (1.0f - gain_) * release_);
        }
        if (gain_ < 1.0f)
            for (std::size_t c = 0; c < channels; ++c) frame[c] *= gain_;
    }
}
