#pragma once
// The Webdings transport glyphs painted as vector shapes: "4" play, ";" pause, "<" stop,
// "9" previous, "7" rewind, "8" fast forward, ":" next, "0" minimise. Other characters
// have a blank cell. Metrics scale with the font's pixel height so captions can be
// measured and centred like text.
#include <QPainter>
#include <QSize>
#include <QString>

QSize WebdingsTextExtent(const QString& text, int pixelHeight);
// Draws text with its cell's top-left at (x, y) in colour c.
void WebdingsDrawText(QPainter& p, int x, int y, const QString& text, int pixelHeight, QColor c);
