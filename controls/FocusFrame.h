#pragma once
// The keyboard-focus frame the skinned controls draw while they hold the focus: a
// one-pixel outline in the first of the control's own colours that stands out from what
// lies under it, so every theme shows it to a low-vision user.
#include <initializer_list>

#include "Canvas.h"
#include "Color.h"

// The least contrast ratio a focus frame keeps against the colours under it.
inline constexpr double kFocusFrameContrast = 3.0;

// Contrast ratio of two colours by their relative luminance, 1 (same) to 21 (black on
// white); system colours are resolved first.
double ContrastRatio(TColor a, TColor b);

// The first candidate with at least kFocusFrameContrast against every background; when
// none has, black or white, whichever stands out more.
TColor FocusFrameColor(std::initializer_list<TColor> candidates,
                       std::initializer_list<TColor> backgrounds);

// Outlines r (from its left-top corner to right-1, bottom-1) in colour c, no fill.
void DrawFocusFrame(Canvas& canvas, const TRect& r, TColor c);
