#pragma once
// A peak limiter for interleaved float audio (no GStreamer here): below the ceiling the
// samples pass unchanged; a frame that would pass it turns the gain down at once, just
// enough, and the gain comes back up after a short hold. No sample leaves above the ceiling
// (but for float rounding), whatever comes in.
#include <cstddef>
#include <cstdint>

class PeakLimiter {
  public:
    // ceiling: linear, above 0.
    explicit PeakLimiter(float ceiling);

    // The stream's layout; resets the state when it changes.
    void Configure(int channels, int rate);
    // Limits frames of Configure's channel count in place.
    void Process(float* samples, std::size_t frames);
    // Forgets the past (after a seek).
    void Reset();
    float Gain() const { return gain_; }

  private:
    float ceiling_;
    int channels_ = 0;
    int rate_ = 0;
    float gain_ = 1.0f;
    std::uint32_t holdLeft_ = 0;  // frames before the gain may rise again
    std::uint32_t holdFrames_ = 0;
    float release_ = 0.0f;  // share of the way back to unity per frame
};
