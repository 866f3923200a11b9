#include "TextRun.h"

#include <QFontMetrics>
#include <QTextLayout>

#include "Fonts.h"

namespace {
// Tabs, breaks and other controls lay out differently in a text layout than in a single
// drawn line, and so does the placing of right-to-left runs: such text is drawn as plain
// text.
bool LaysOutAsDrawn(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == QChar::LineSeparator || u == QChar::ParagraphSeparator)
            return false;
        switch (c.direction()) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirAN:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
                return false;
            default:
                break;
        }
    }
    return true;
}

TFont WithoutColour(TFont font) {
    font.Color = clBlack;
    return font;
}
}  // namespace

TextRun::TextRun(const QString& text, const TFont& font) : text_(text), font_(WithoutColour(font)) {
    if (text.isEmpty() || font.Escapement != 0 || font.Underline || IsWebdings(font) ||
        !LaysOutAsDrawn(text))
        return;
    const QFont qfont = MakeQFont(font);
    QTextLayout layout(text, qfont);
    QTextOption option;
    // A painter on an image draws left to right unless told otherwise.
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    glyphs_ = layout.glyphRuns();
    baselineShift_ = QFontMetrics(qfont).ascent() - line.ascent();
}

bool TextRun::Holds(const QString& text, const TFont& font) const {
    return text_ == text && font_ == WithoutColour(font);
}
