/*
 * Draws a progress bar into a buffer that survives between paints, so a growing fill can simply be
 * painted over the old one. SetPosition decides whether the background must be redrawn, clamps the
 * value and paints at once. Paint then lays down background, fill, edge lines and border in that
 * order, with FillWidth turning the position into pixels.
 */
#include "TSkinProgressBar.h"

#include <QAccessible>
#include <algorithm>
#include <cmath>

#include "SkinGradient.h"

TSkinProgressBar::TSkinProgressBar(QWidget* parent) : Control(parent) {
    resize(200, 16);
    ResizeBuffer(200, 16);
    SetColorScheme(csSky);
}

// Codes are used directly as slots in colors_, so this check also keeps the index within its 22
// entries.
bool TSkinProgressBar::ValidCode(int code) {
    return code == 0 || code == 10 || code == 11 || code == 20 || code == 21;
}

void TSkinProgressBar::SetIndexedColor(int code, TColor value) {
    if (ValidCode(code)) colors_[code] = value;
    colorScheme_ = csCustom;
    Invalidate();
}

TColor TSkinProgressBar::IndexedColor(int code) const {
    return ValidCode(code) ? colors_[code] : 0;
}

void TSkinProgressBar::SetColorScheme(TColorScheme scheme) {
    colorScheme_ = scheme;
    // Only csSky brings its own colours; another scheme keeps those already stored.
    if (scheme == csSky) {
        colors_[0] = 0x00B35900;
        colors_[10] = 0x00FFEAD5;
        colors_[11] = 0x00FFFFFF;
        colors_[20] = 0x00FFEEDD;
        colors_[21] = 0x00FFAE5E;
    }
    Invalidate();
}

void TSkinProgressBar::SetPosition(int value) {
    // A shrinking fill uncovers old fill pixels, so the background must be redrawn. The raw value
    // is compared, before clamping.
    redrawBackground_ = value < position_;
    const int previous = position_;
    position_ = value;
    if (position_ < min_) position_ = min_;
    if (position_ > max_) position_ = max_;
    PaintNow();
    // Compared after clamping: at 100 with Max 100, setting 150 paints again but announces
    // nothing.
    if (position_ != previous) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
}

void TSkinProgressBar::SetMin(std::uint8_t value) {
    if (value > max_) return;
    min_ = value;
    PaintNow();
}

void TSkinProgressBar::SetMax(int value) {
    if (value < min_) return;
    max_ = value;
    PaintNow();
}

void TSkinProgressBar::SetStep(int value) {
    step_ = value;
    PaintNow();
}

int TSkinProgressBar::FillWidth() const {
    const std::int64_t range = std::int64_t(max_) - min_;
    // An empty range (a track of no length) shows no fill.
    if (range == 0) return 0;
    // The border takes 2 pixels of the width. For 0 to 100 at width 200, position 50 gives 50 *
    // 198 / 100 = 99. The product is taken in 64 bits because the initial position alone nearly
    // fills an int.
    const std::int64_t span = (std::int64_t(position_) - min_) * (std::int64_t(width()) - 2);
    const double b = std::nearbyint(double(span) / double(range));
    // Whatever lies beyond the bar's edges draws nothing, so far values are kept near it.
    return int(std::clamp(b, -1.0, double(width()) + 1.0));
}

void TSkinProgressBar::Band(Canvas& canvas, const TRect& r, TColor start, TColor target) const {
    int lines = (r.Bottom - r.Top) & 0xFF;
    if (lines == 0) lines = 1;
    SkinGradient gradient(start, target, lines);
    // Lines count from the buffer's top, not the rectangle's; they run to left + right.
    for (int k = 0; k <= lines; ++k) canvas.Line(r.Left, k, r.Left + r.Right, k, gradient.Next());
}

void TSkinProgressBar::Paint() {
    if (!Visible()) return;
    const int w = width(), h = height();
    if (ResizeBuffer(w, h, true)) redrawBackground_ = true;
    if (w <= 0 || h <= 0) return;

    const int b = FillWidth();
    Canvas canvas(&Buffer());
    if (redrawBackground_) Band(canvas, {1, 1, w - 1, h - 1}, BackColorFace(), BackColorGrad());
    Band(canvas, {0, 0, b, h}, ForeColorFace(), ForeColorGrad());
    // Both edge lines take their colour from pixels already in the buffer, so they must follow the
    // bands; the border comes last and covers their overlap with the frame.
    canvas.Line(1, 1, 1, h - 1, canvas.Pixel(1, 1));
    canvas.Line(b, 1, b, h - 1, canvas.Pixel(2, h - 2));
    canvas.FrameRect({0, 0, w, h}, ColorBorder());
}
