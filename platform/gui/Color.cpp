#include "Color.h"

namespace {
// One fixed RGB per system colour (0x00BBGGRR), chosen to match a classic light desktop.
TColor SystemColorValue(int index) {
    switch (index) {
        case 0:
            return 0xC8C8C8;  // scroll bar
        case 1:
            return 0xA56E3A;  // background
        case 2:
            return 0xD1B499;  // active caption
        case 3:
            return 0xDBCDBF;  // inactive caption
        case 4:
            return 0xF0F0F0;  // menu
        case 5:
            return 0xFFFFFF;  // window
        case 6:
            return 0x646464;  // window frame
        case 7:
            return 0x000000;  // menu text
        case 8:
            return 0x000000;  // window text
        case 9:
            return 0x000000;  // caption text
        case 10:
            return 0xB4B4B4;  // active border
        case 11:
            return 0xFCF7F4;  // inactive border
        case 12:
            return 0xABABAB;  // app workspace
        case 13:
            return 0xFF9933;  // highlight
        case 14:
            return 0xFFFFFF;  // highlight text
        case 15:
            return 0xF0F0F0;  // button face
        case 16:
            return 0xA0A0A0;  // button shadow
        case 17:
            return 0x6D6D6D;  // grey text
        case 18:
            return 0x000000;  // button text
        case 19:
            return 0xF8E4D8;  // inactive caption text (a light blue that the blue theme builds on)
        case 20:
            return 0xFFFFFF;  // button highlight
        case 21:
            return 0x696969;  // 3D dark shadow
        case 22:
            return 0xE3E3E3;  // 3D light
        case 23:
            return 0x000000;  // info text
        case 24:
            return 0xE1FFFF;  // info background
        case 26:
            return 0xCC6600;  // hot light
        case 27:
            return 0xEAD1B9;  // gradient active caption
        case 28:
            return 0xF2E4D7;  // gradient inactive caption
        case 29:
            return 0xFF9933;  // menu highlight
        case 30:
            return 0xF0F0F0;  // menu bar
        default:
            return 0x000000;
    }
}
}  // namespace

TColor ResolveColor(TColor c) {
    if (IsSystemColor(c)) return SystemColorValue(int(c & 0xFF));
    return c & 0x00FFFFFF;
}

QRgb ColorToRgb(TColor c) {
    const TColor r = ResolveColor(c);
    return qRgb(RedOf(r), GreenOf(r), BlueOf(r));
}

QColor ColorToQColor(TColor c) {
    return QColor::fromRgb(ColorToRgb(c));
}

TColor RgbToColor(QRgb rgb) {
    return RGBColor(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
