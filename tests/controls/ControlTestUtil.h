#pragma once
// Pixel helpers for the control tests.
#include <QImage>
#include <QWidget>

#include "Color.h"

inline TColor PixelAt(const QImage& img, int x, int y) {
    return RgbToColor(img.pixel(x, y));
}

// A shown top-level host for controls that need real mouse input.
struct ShownHost {
    QWidget window;
    ShownHost() { window.resize(300, 120); }
};
