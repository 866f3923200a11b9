/*
 * Paints transport captions from bars and triangles, without needing a symbol font.
 * WebdingsDrawText sets up the painter, then gives each character a square cell for DrawGlyph,
 * which composes the shape from fractions of that cell. The shapes take their colour from the
 * painter's current brush, so they rely on that setup. WebdingsTextExtent uses the same cell size,
 * which keeps measured and drawn widths equal.
 */
#include "Glyphs.h"

#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {
// Each glyph is drawn in a square cell one pixel height wide; shapes are given in
// fractions of that cell and snapped to whole pixels.
struct Cell {
    int x, y, size;
    // Rounds the offset, not the sum, so a glyph keeps its shape wherever its cell stands: at size
    // 11, 0.26 gives 2.86, so x + 3.
    int X(double u) const { return x + int(std::lround(u * size)); }
    int Y(double v) const { return y + int(std::lround(v * size)); }
};

void Bar(QPainter& p, const Cell& c, double l, double t, double r, double b) {
    const int x0 = c.X(l), y0 = c.Y(t);
    // Both edges can round to the same pixel: at size 4, 0.68 and 0.78 both give 3. The minimum of
    // 1 keeps such a bar visible.
    p.fillRect(QRect(x0, y0, std::max(1, c.X(r) - x0), std::max(1, c.Y(b) - y0)), p.brush());
}

// A triangle with a vertical side at u0 (from top to bottom) and its apex at u1.
void Triangle(QPainter& p, const Cell& c, double u0, double u1, double top, double bottom) {
    // The apex may lie on either side: u1 below u0 points left, as for rewind.
    const QPolygon tri({QPoint(c.X(u0), c.Y(top)), QPoint(c.X(u0), c.Y(bottom)),
                        QPoint(c.X(u1), c.Y((top + bottom) / 2))});
    p.drawPolygon(tri);
}

constexpr double kTop = 0.25, kBottom = 0.75;

void DrawGlyph(QPainter& p, const Cell& c, QChar ch) {
    switch (ch.unicode()) {
        case kGlyphPlay:
            Triangle(p, c, 0.30, 0.74, 0.22, 0.78);
            break;
        case kGlyphPause:
            Bar(p, c, 0.27, kTop, 0.43, kBottom);
            Bar(p, c, 0.57, kTop, 0.73, kBottom);
            break;
        case kGlyphStop:
            Bar(p, c, 0.26, kTop, 0.74, kBottom);
            break;
        case kGlyphPrevious:
            Bar(p, c, 0.22, kTop, 0.32, kBottom);
            Triangle(p, c, 0.78, 0.32, kTop, kBottom);
            break;
        case kGlyphRewind:
            Triangle(p, c, 0.50, 0.14, kTop, kBottom);
            Triangle(p, c, 0.86, 0.50, kTop, kBottom);
            break;
        case kGlyphFastForward:
            Triangle(p, c, 0.14, 0.50, kTop, kBottom);
            Triangle(p, c, 0.50, 0.86, kTop, kBottom);
            break;
        case kGlyphNext:
            Triangle(p, c, 0.22, 0.68, kTop, kBottom);
            Bar(p, c, 0.68, kTop, 0.78, kBottom);
            break;
        case kGlyphMinimize:
            Bar(p, c, 0.22, 0.66, 0.78, 0.78);
            break;
        default:
            break;
    }
}
}  // namespace

QSize WebdingsTextExtent(const QString& text, int pixelHeight) {
    const int h = std::max(1, pixelHeight);
    return QSize(int(text.size()) * h, h);
}

void WebdingsDrawText(QPainter& p, int x, int y, const QString& text, int pixelHeight, QColor c) {
    const int h = std::max(1, pixelHeight);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Without a pen the polygons are filled only; an outline would enlarge the triangles.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < text.size(); ++i) DrawGlyph(p, Cell{x + i * h, y, h}, text.at(i));
    p.restore();
}
