#pragma once
// The designed font faces mapped onto installed ones, and TFont -> QFont.
#include <QFont>
#include <QString>

#include "Canvas.h"

// "Teen", "Trebuchet MS", "Tahoma" -> DejaVu Sans; "Comic Sans MS" -> Comic Neue.
QString SubstituteFontFamily(const QString& designed);
// Pixel-exact QFont for a TFont (negative heights are pixel sizes; points at 96 dpi).
QFont MakeQFont(const TFont& font);
bool IsWebdings(const TFont& font);
// The character height in pixels that the font asks for (at least 1).
int FontPixelHeight(const TFont& font);
