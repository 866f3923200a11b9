/*
 * Scales a quietness threshold to the recording's peak, finds the tone's start, counts on to the
 * expected join and takes the longest quiet run around it. The sine's own longest quiet run, found
 * with the same share of the peak, is subtracted, so only added silence remains.
 */
#include "JoinGap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
// Quiet: below this share of the tone's peak.
constexpr double kQuiet = 0.05;

// The range is clamped to the recording, so a window may begin before its first sample.
long LongestRun(const std::vector<std::int16_t>& x, long from, long to, double below) {
    long longest = 0, run = 0;
    for (long i = std::max(0L, from); i < std::min<long>(to, long(x.size())); ++i) {
        run = std::abs(x[std::size_t(i)]) < below ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The longest quiet run of the uncut sine itself, over a second of it.
long NaturalRun(const JoinTone& tone) {
    // At 300 Hz and 44100 samples a second this is 3 samples, around a zero crossing.
    long longest = 0, run = 0;
    for (long n = 0; n < tone.rate; ++n) {
        const double s = std::sin(2 * std::numbers::pi * tone.hz * double(n) / tone.rate);
        run = std::abs(s) < kQuiet ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}
}  // namespace

double JoinGapMs(const std::vector<std::int16_t>& left, const JoinTone& tone) {
    int peak = 0;
    for (const std::int16_t s : left) peak = std::max(peak, std::abs(int(s)));
    if (peak < 1000) return -1;
    // The peak sample itself passes this test, so a match is always found.
    const auto first = std::find_if(left.begin(), left.end(),
                                    [peak](std::int16_t s) { return std::abs(s) >= peak / 2; });
    const long join = long(first - left.begin()) + tone.samplesBeforeJoin;
    const long window = tone.rate / 5;
    // The full window after the join must be recorded, 8820 samples at 44100.
    if (join + window > long(left.size())) return -1;
    const long quiet = LongestRun(left, join - window, join + window, kQuiet * peak);
    // A quiet run of 444 samples less the natural 3 is 441, or 10 ms at 44100.
    return double(std::max(0L, quiet - NaturalRun(tone))) * 1000.0 / tone.rate;
}
