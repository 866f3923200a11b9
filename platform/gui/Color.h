#pragma once
// Platform colours: 0x00BBGGRR values, or a named system colour encoded with the high
// byte 0xFF and the system colour's index in the low byte. System colours resolve to one
// fixed RGB each, and only when painted; gradients work on the raw 32-bit value.
#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;

// Named system colours (index = the platform's system-colour number).
constexpr TColor clScrollBar = 0xFF000000;
constexpr TColor clActiveBorder = 0xFF00000A;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clInactiveCaptionText = 0xFF000013;
constexpr TColor clGradientInactiveCaption = 0xFF00001C;

constexpr TColor RGBColor(int r, int g, int b) {
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c) {
    return int(c & 0xFF);
}
constexpr int GreenOf(TColor c) {
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(TColor c) {
    return int((c >> 16) & 0xFF);
}
constexpr bool IsSystemColor(TColor c) {
    return (c >> 24) == 0xFF;
}

// Resolves a system colour to its fixed RGB; plain colours pass through (high byte cleared).
TColor ResolveColor(TColor c);
// Resolved colour as Qt's 0xAARRGGBB (opaque) / QColor.
QRgb ColorToRgb(TColor c);
QColor ColorToQColor(TColor c);
// An opaque QRgb back to 0x00BBGGRR.
TColor RgbToColor(QRgb rgb);
