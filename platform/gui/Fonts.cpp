/*
 * Turns a TFont into a QFont sized in pixels. MakeQFont takes the substituted face and style flags
 * from BaseFont and the size from FontPixelHeight, where the sign of Height selects the rule. A
 * positive height needs a trial measurement of the same BaseFont, so measuring and drawing share
 * one face.
 */
#include "Fonts.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

QString SubstituteFontFamily(const QString& designed) {
    static const struct {
        const char* from;
        const char* to;
    } kTable[] = {
        {"Teen", "DejaVu Sans"},
        {"Trebuchet MS", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Comic Sans MS", "Comic Neue"},
    };
    for (const auto& entry : kTable)
        if (designed.compare(QLatin1String(entry.from), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.to);
    // Unlisted names pass through unchanged.
    return designed.isEmpty() ? QStringLiteral("DejaVu Sans") : designed;
}

bool IsWebdings(const TFont& font) {
    return font.Name.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0;
}

namespace {
QFont BaseFont(const TFont& font) {
    QFont f(SubstituteFontFamily(font.Name));
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    // The platform's text output does not kern; measuring must match drawing.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// A positive height is the cell height (ascent + descent): find the em size giving it.
int EmForCellHeight(const TFont& font, int cell) {
    QFont f = BaseFont(font);
    constexpr int kReference = 100;
    f.setPixelSize(kReference);
    const int refCell = QFontMetrics(f).height();
    if (refCell <= 0) return cell;
    // Scales linearly from the reference: if the 100 px font has a cell of 116, a wanted cell of
    // 14 gives 1400 / 116 = 12.07, so 12 px.
    return std::max(1, int(std::lround(double(cell) * kReference / refCell)));
}
}  // namespace

int FontPixelHeight(const TFont& font) {
    if (font.Height < 0) return -font.Height;
    if (font.Height > 0) {
        if (IsWebdings(font)) return font.Height;  // glyph cells are one em high
        return EmForCellHeight(font, font.Height);
    }
    // With Height 0 the point size decides: 8 pt is 8 * 96 / 72 = 10.67, so 11 px.
    return std::max(1, int(std::lround(font.Size * 96.0 / 72.0)));
}

QFont MakeQFont(const TFont& font) {
    QFont f = BaseFont(font);
    f.setPixelSize(FontPixelHeight(font));
    return f;
}
