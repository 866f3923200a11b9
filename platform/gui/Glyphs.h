#pragma once
// The Webdings transport glyphs painted as vector shapes. Other characters have a blank
// cell. Metrics scale with the font's pixel height so captions can be measured and
// centred like text.
#include <QPainter>
#include <QSize>
#include <QString>

// The Webdings characters of the transport captions.
inline constexpr char kGlyphPlay = '4';
inline constexpr char kGlyphPause = ';';
inline constexpr char kGlyphStop = '<';
inline constexpr char kGlyphPrevious = '9';
inline constexpr char kGlyphRewind = '7';
inline constexpr char kGlyphFastForward = '8';
inline constexpr char kGlyphNext = ':';
inline constexpr char kGlyphMinimize = '0';

// A one-glyph caption.
inline QString GlyphCaption(char glyph) {
    return QString(QChar::fromLatin1(glyph));
}

QSize WebdingsTextExtent(const QString& text, int pixelHeight);
// Draws text with its cell's top-left at (x, y) in colour c.
void WebdingsDrawText(QPainter& p, int x, int y, const QString& text, int pixelHeight, QColor c);
