#pragma once
// Text shaped once in a font and drawn many times at other places (the title strip's
// scrolling name and remaining time, ten times a second): a draw then only places glyphs
// from Qt's cache. Canvas::TextOut draws the same pixels for the same text and font.
#include <QGlyphRun>
#include <QList>
#include <QString>

#include "Canvas.h"

class TextRun {
  public:
    TextRun() = default;
    TextRun(const QString& text, const TFont& font);

    // Whether this run draws text in font; the colour is the canvas's at each draw.
    bool Holds(const QString& text, const TFont& font) const;

  private:
    friend class Canvas;
    QString text_;
    TFont font_;
    // Empty when the text is drawn as plain text: rotated, underlined, symbol or control
    // text, whose layout the run would not reproduce.
    QList<QGlyphRun> glyphs_;
    qreal baselineShift_ = 0;  // from the layout's baseline to the font's ascent
};
