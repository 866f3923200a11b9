/*
 * Walks a colour towards a target in three floating-point channels and rounds only when a colour
 * is read, so rounding errors do not pile up over the steps.
 */
#include "SkinGradient.h"

#include <cmath>

SkinGradient::SkinGradient(TColor start, TColor target, int divisor)
    : channel_{double(RedOf(start)), double(GreenOf(start)), double(BlueOf(start))},
      target_{double(RedOf(target)), double(GreenOf(target)), double(BlueOf(target))},
      divisor_(divisor < 1 ? 1 : divisor) {}

TColor SkinGradient::Current() const {
    // nearbyint under the default rounding mode: ties go to even.
    return RGBColor(int(std::nearbyint(channel_[0])), int(std::nearbyint(channel_[1])),
                    int(std::nearbyint(channel_[2])));
}

void SkinGradient::Advance() {
    // From 0 to 100 with divisor 4 a channel runs 0, 25, 43.75; divisor 1 lands on the target at
    // once.
    for (int i = 0; i < 3; ++i) channel_[i] += (target_[i] - channel_[i]) / divisor_;
}

TColor SkinGradient::Next() {
    const TColor c = Current();
    Advance();
    return c;
}

TColor SkinGradient::At(TColor start, TColor target, int divisor, int step) {
    SkinGradient g(start, target, divisor);
    for (int k = 0; k < step; ++k) g.Advance();
    return g.Current();
}
