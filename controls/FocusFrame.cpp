/*
 * Picks a frame colour that stands out against all given backgrounds, and draws the frame.
 * FocusFrameColor judges a candidate by its lowest ContrastRatio over the backgrounds, which rests
 * on the luminance of the resolved colours.
 */
#include "FocusFrame.h"

#include <algorithm>
#include <cmath>

namespace {
double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) {
    const TColor rgb = ResolveColor(c);
    return 0.2126 * Linear(RedOf(rgb)) + 0.7152 * Linear(GreenOf(rgb)) +
           0.0722 * Linear(BlueOf(rgb));
}

double WorstContrast(TColor c, std::initializer_list<TColor> backgrounds) {
    // 21 is the highest possible ratio, black against white: 1.05 / 0.05. An empty background list
    // leaves it at that.
    double worst = 21.0;
    for (TColor b : backgrounds) worst = std::min(worst, ContrastRatio(c, b));
    return worst;
}
}  // namespace

double ContrastRatio(TColor a, TColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TColor FocusFrameColor(std::initializer_list<TColor> candidates,
                       std::initializer_list<TColor> backgrounds) {
    // The order of candidates is the order of preference: the first that reaches the limit wins,
    // even if a later one has more contrast.
    for (TColor c : candidates)
        if (WorstContrast(c, backgrounds) >= kFocusFrameContrast) return c;
    // When no candidate passes, the better of black and white is taken, black on a tie.
    return WorstContrast(clBlack, backgrounds) >= WorstContrast(clWhite, backgrounds) ? clBlack
                                                                                      : clWhite;
}

void DrawFocusFrame(Canvas& canvas, const TRect& r, TColor c) {
    // The canvas belongs to the caller, so its brush and pen settings are put back after drawing.
    const bool brushClear = canvas.BrushClear;
    const TColor pen = canvas.PenColor;
    canvas.BrushClear = true;
    canvas.PenColor = c;
    canvas.Rectangle(r);
    canvas.BrushClear = brushClear;
    canvas.PenColor = pen;
}
