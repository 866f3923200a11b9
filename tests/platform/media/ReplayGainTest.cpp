// The gain a stream's ReplayGain tags give it in each mode, and the synthesiser's peak
// limiter, without GStreamer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PeakLimiter.h"
#include "ReplayGain.h"

namespace {
// Factors apply to amplitude, hence 20 and not 10: a factor of 1 is 0 dB, 2 is about 6.02 dB.
double Db(double factor) {
    return 20.0 * std::log10(factor);
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct FactorCase {
    const char* name;
    ReplayGainInfo info;
    GainMode mode;
    double expectedDb;
};

// The values are track gain, track peak, album gain, album peak and reference level. Both gains
// are negative, so the peaks do not hold them down and each mode shows its own gain.
const ReplayGainInfo kBoth{-10.0, 0.25, -4.0, 0.5, std::nullopt};

class ReplayGainFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ReplayGainFactorTest, GivesTheGainOfTheMode) {
    const FactorCase& c = GetParam();
    EXPECT_NEAR(Db(ReplayGainFactor(c.info, c.mode)), c.expectedDb, 1e-6);
}

// The numbers are picked so that a wrong choice shows. In TrackFallsBackToAlbum, 3 dB is a factor
// of 1.41, which the album peak of 0.5 allows, while the track peak of 0.99 would hold it to about
// 0.09 dB. In PeakHoldsTheGainDown, 10 dB would take 0.5 to 1.58, so the factor stops at 2. A
// reference of 83 adds 89 - 83 = 6 dB to the gain of -6, giving 0. The gain of -200 counts as
// missing, so the album's -5 takes over.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayGainFactorTest,
    ::testing::Values(
        FactorCase{"TrackMode", kBoth, GainMode::Track, -10.0},
        FactorCase{"AlbumMode", kBoth, GainMode::Album, -4.0},
        FactorCase{"Off", kBoth, GainMode::Off, 0.0},
        FactorCase{"Untagged", {}, GainMode::Album, 0.0},
        FactorCase{"PeaksOnly",
                   {std::nullopt, 0.5, std::nullopt, 0.5, std::nullopt},
                   GainMode::Track,
                   0.0},
        // Each mode falls back to the other gain, with that gain's own peak.
        FactorCase{"AlbumFallsBackToTrack",
                   {-7.0, 0.5, std::nullopt, 0.99, std::nullopt},
                   GainMode::Album,
                   -7.0},
        FactorCase{"TrackFallsBackToAlbum",
                   {std::nullopt, 0.99, 3.0, 0.5, std::nullopt},
                   GainMode::Track,
                   3.0},
        // A positive gain is held down so that the peak reaches full scale, no further.
        FactorCase{"PeakHoldsTheGainDown",
                   {10.0, 0.5, std::nullopt, std::nullopt, std::nullopt},
                   GainMode::Track,
                   Db(1.0 / 0.5)},
        FactorCase{"MissingPeakCountsAsFullScale",
                   {6.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                   GainMode::Track,
                   0.0},
        FactorCase{"PeakOverFullScaleCountsAsFullScale",
                   {-3.0, 1.4, std::nullopt, std::nullopt, std::nullopt},
                   GainMode::Track,
                   -3.0},
        FactorCase{"ReferenceLevelIsMovedTo89dB",
                   {-6.0, 0.1, std::nullopt, std::nullopt, 83.0},
                   GainMode::Track,
                   0.0},
        FactorCase{
            "BrokenGainIsIgnored", {-200.0, 0.5, -5.0, 0.5, std::nullopt}, GainMode::Track, -5.0},
        FactorCase{"NanGainIsIgnored",
                   {std::nan(""), 0.5, std::nullopt, std::nullopt, std::nullopt},
                   GainMode::Track,
                   0.0},
        FactorCase{"ZeroPeakIsIgnored",
                   {5.0, 0.0, std::nullopt, std::nullopt, std::nullopt},
                   GainMode::Track,
                   0.0}),
    [](const auto& p) { return std::string(p.param.name); });

// About 1 dB below full scale.
constexpr float kCeiling = 0.891f;
constexpr int kRate = 44100;

// Interleaved stereo with the same sample in both channels, so the result holds twice as many
// floats as frames. Process counts frames, hence the halved sizes in the stereo tests.
std::vector<float> Sine(double amplitude, double frequency, int frames) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        const float s = float(amplitude * std::sin(2 * M_PI * frequency * i / kRate));
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

// The start is an index into the interleaved samples, not a frame number.
float PeakOf(const std::vector<float>& samples, std::size_t from = 0) {
    float peak = 0;
    for (std::size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

TEST(PeakLimiterTest, LeavesSoundBelowTheCeilingUntouched) {
    PeakLimiter limiter(kCeiling);
    limiter.Configure(2, kRate);
    const std::vector<float> in = Sine(0.8, 440, kRate / 2);
    std::vector<float> out = in;
    limiter.Process(out.data(), out.size() / 2);
    // Exact equality holds only if the gain stays at precisely 1 and the samples come out without
    // delay.
    EXPECT_EQ(out, in);
}

// Whatever comes in, nothing leaves above the ceiling; a loud passage is brought down to
// it, not far below, and quiet sound after it comes back to its own level.
TEST(PeakLimiterTest, HoldsLoudSoundAtTheCeilingAndLetsGoAfterwards) {
    PeakLimiter limiter(kCeiling);
    limiter.Configure(2, kRate);
    // A peak of 4 needs a gain of about 0.22, the spike of 50 one of about 0.018.
    std::vector<float> loud = Sine(4.0, 110, kRate / 2);
    loud[1000] = 50.0f;  // a spike in one channel
    limiter.Process(loud.data(), loud.size() / 2);
    EXPECT_LE(PeakOf(loud), kCeiling * 1.00001f);
    // Only the second half is measured, some 0.24 s after the spike, so the gain must have risen
    // again from the spike's level to the one the sine needs.
    EXPECT_GT(PeakOf(loud, loud.size() / 2), 0.85f * kCeiling) << "limited far too hard";

    // The same limiter goes on with the gain the loud passage left it. The check skips the first
    // of the two seconds, which is the time allowed for recovery.
    std::vector<float> quiet = Sine(0.3, 440, kRate * 2);
    limiter.Process(quiet.data(), quiet.size() / 2);
    EXPECT_NEAR(PeakOf(quiet, quiet.size() / 2), 0.3f, 0.01f);
}

TEST(PeakLimiterTest, SilencesSamplesThatAreNotNumbers) {
    PeakLimiter limiter(kCeiling);
    limiter.Configure(2, kRate);
    // Three stereo frames: a bad sample silences its whole frame, including the good 0.5 or 0.2
    // beside it. The last frame passes unchanged, so the infinity must not pull the gain down for
    // what follows.
    std::vector<float> in{0.5f, std::nanf(""), INFINITY, 0.2f, 0.1f, 0.1f};
    limiter.Process(in.data(), 3);
    EXPECT_EQ(in, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.1f}));
}

TEST(PeakLimiterTest, ResetForgetsAPastPeak) {
    PeakLimiter limiter(kCeiling);
    limiter.Configure(1, kRate);
    float spike = 10.0f;
    limiter.Process(&spike, 1);
    // Holding 10 at the ceiling takes a gain of 0.0891, which shows that there is a reduction for
    // Reset to clear.
    EXPECT_LT(limiter.Gain(), 0.1f);
    limiter.Reset();
    float after = 0.5f;
    limiter.Process(&after, 1);
    // Equality needs a gain of exactly 1 on the very first sample, with no gradual recovery.
    EXPECT_EQ(after, 0.5f);
}
}  // namespace
