/*
 * Draws shapes and text into a QImage that the caller owns and must keep alive, as only its
 * pointer is held. Rectangles, frames and straight lines end in the FillRect that takes a colour,
 * which clips and writes the pixels directly; slanted lines go through SetPixel. Rounded
 * rectangles, polygons, text and images use a QPainter made for the one call. Brush, pen, font and
 * pen position stay set from call to call.
 */
#include "Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "Fonts.h"
#include "Glyphs.h"
#include "TextRun.h"

namespace {
// Text with '&' prefixes resolved: the shown characters and which of them are underlined.
struct PrefixedText {
    QString shown;
    std::vector<int> underlined;
};

// Drops each single '&' and notes the index, in the shown text, of the character after it.
// "a&&b&c" gives "a&bc" with index 3 underlined; the doubled '&' is shown once and underlines
// nothing.
PrefixedText ResolvePrefixes(const QString& text) {
    PrefixedText out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out.shown += text.at(i);
            continue;
        }
        if (++i >= text.size()) break;  // a trailing '&' shows nothing
        if (text.at(i) != QLatin1Char('&')) out.underlined.push_back(int(out.shown.size()));
        out.shown += text.at(i);
    }
    return out;
}
}  // namespace

Canvas::Canvas(QImage* target) : image_(target) {
    // Replaces the caller's own image when its format differs, since FillRect and SetPixel write
    // each pixel as a 32-bit QRgb.
    if (image_ && !image_->isNull() && image_->format() != QImage::Format_RGB32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
}

void Canvas::FillRect(const TRect& r) {
    FillRect(r, BrushColor);
}

void Canvas::FillRect(const TRect& r, TColor c) {
    const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int rr = std::min(r.Right, image_->width()), b = std::min(r.Bottom, image_->height());
    // Also catches empty and reversed rectangles, and those wholly outside the image.
    if (l >= rr || t >= b) return;
    const QRgb v = ColorToRgb(c);
    for (int y = t; y < b; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image_->scanLine(y));
        std::fill(line + l, line + rr, v);
    }
}

void Canvas::FrameRect(const TRect& r, TColor c) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    FillRect({r.Left, r.Top, r.Right, r.Top + 1}, c);
    FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
    FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, c);
    FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

void Canvas::Rectangle(const TRect& r) {
    // The fill leaves out the outline's pixels: for {0, 0, 4, 4} the brush covers 1 to 2 both ways
    // and the pen draws rows and columns 0 and 3.
    if (!BrushClear) FillRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, BrushColor);
    FrameRect(r, PenColor);
}

void Canvas::PrepareShape(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(ColorToQColor(PenColor));
    p.setBrush(BrushClear ? QBrush(Qt::NoBrush) : QBrush(ColorToQColor(BrushColor)));
}

void Canvas::RoundRect(const TRect& r, int ellipseW, int ellipseH) {
    if (r.Right <= r.Left || r.Bottom <= r.Top) return;
    QPainter p(image_);
    PrepareShape(p);
    // A one-pixel outline reaches one pixel past the QRect's width and height, hence the - 1: a
    // width of 10 is passed as 9 and covers columns 0 to 9. The ellipse sizes are diameters, while
    // Qt takes radii.
    p.drawRoundedRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1), ellipseW / 2.0,
                      ellipseH / 2.0, Qt::AbsoluteSize);
}

void Canvas::Polygon(const std::vector<QPoint>& pts) {
    if (pts.empty()) return;
    QPainter p(image_);
    PrepareShape(p);
    p.drawPolygon(pts.data(), int(pts.size()));
}

void Canvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
}

void Canvas::LineTo(int x, int y) {
    Line(penPos_.x(), penPos_.y(), x, y, PenColor);
    penPos_ = QPoint(x, y);
}

// Keeps the start point and leaves out the end in either direction. From x 5 to x 2 the filled
// span is 3 up to but not including 6, so pixels 3, 4 and 5.
void Canvas::Line(int x1, int y1, int x2, int y2, TColor c) {
    // Straight lines are clipped up front: a fill line may run far past the image.
    if (y1 == y2) {
        if (x1 == x2) return;
        if (x1 < x2)
            FillRect({x1, y1, x2, y1 + 1}, c);
        else
            FillRect({x2 + 1, y1, x1 + 1, y1 + 1}, c);
        return;
    }
    if (x1 == x2) {
        if (y1 < y2)
            FillRect({x1, y1, x1 + 1, y2}, c);
        else
            FillRect({x1, y2 + 1, x1 + 1, y1 + 1}, c);
        return;
    }
    // Bresenham's algorithm with dy kept negative; err decides whether the next step moves in x,
    // in y or in both. From (0, 0) to (3, 1) err starts at 2, and the pixels are (0, 0), (1, 0)
    // and (2, 1); the loop ends on reaching (3, 1) without drawing it.
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        SetPixel(x, y, c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::SetPixel(int x, int y, TColor c) {
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return;
    reinterpret_cast<QRgb*>(image_->scanLine(y))[x] = ColorToRgb(c);
}

TColor Canvas::Pixel(int x, int y) const {
    // clInvalid cannot be mistaken for a pixel, because RgbToColor leaves the high byte zero.
    if (x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return clInvalid;
    return RgbToColor(image_->pixel(x, y));
}

QSize Canvas::TextExtent(const QString& text) const {
    if (IsWebdings(Font)) return WebdingsTextExtent(text, FontPixelHeight(Font));
    const QFontMetrics fm(MakeQFont(Font), image_);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void Canvas::TextOut(int x, int y, const QString& text) {
    QPainter p(image_);
    p.translate(x, y);
    // QPainter turns clockwise for positive angles, so the sign is reversed: 900 becomes -90
    // degrees and the text runs upwards. As the origin was moved first, the text turns about (x,
    // y).
    if (Font.Escapement != 0) p.rotate(-Font.Escapement / 10.0);
    // Measuring lays the text out once more: only a painted background needs it.
    if (!BrushClear) p.fillRect(QRect(QPoint(0, 0), TextExtent(text)), ColorToQColor(BrushColor));
    if (IsWebdings(Font)) {
        WebdingsDrawText(p, 0, 0, text, FontPixelHeight(Font), ColorToQColor(Font.Color));
        return;
    }
    const QFont font = MakeQFont(Font);
    p.setFont(font);
    p.setPen(ColorToQColor(Font.Color));
    // y is the top of the text, but drawText expects the baseline.
    p.drawText(0, QFontMetrics(font, image_).ascent(), text);
}

void Canvas::TextOut(int x, int y, const TextRun& run) {
    // Without glyphs, or when a background is wanted, the text overload does the work. It reads
    // Font, so the run's font is put there for the call, with the current colour, and the old one
    // restored.
    if (run.glyphs_.isEmpty() || !BrushClear) {
        const TFont font = Font;
        Font = run.font_;
        Font.Color = font.Color;
        TextOut(x, y, run.text_);
        Font = font;
        return;
    }
    QPainter p(image_);
    p.setPen(ColorToQColor(Font.Color));
    const QPointF origin(x, y + run.baselineShift_);
    for (const QGlyphRun& glyphs : run.glyphs_) p.drawGlyphRun(origin, glyphs);
}

// Measures the text after its prefixes are resolved, so a hidden '&' does not shift the centring.
// Webdings text keeps its '&' as an ordinary character.
int Canvas::DrawText(const QString& text, const TRect& r, unsigned flags) {
    const bool webdings = IsWebdings(Font);
    const PrefixedText shown =
        (flags & DT_NOPREFIX) || webdings ? PrefixedText{text, {}} : ResolvePrefixes(text);
    const QSize size = TextExtent(shown.shown);
    int x = r.Left, y = r.Top;
    // Text wider than r starts left of it: 100 pixels in a width of 60 begin at Left - 20, and
    // clipping cuts both ends unless DT_NOCLIP is set.
    if (flags & DT_CENTER) x = r.Left + (r.Width() - size.width()) / 2;
    if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER))
        y = r.Top + (r.Height() - size.height()) / 2;

    QPainter p(image_);
    if (!(flags & DT_NOCLIP)) p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
    const QColor color = ColorToQColor(Font.Color);
    if (!BrushClear) p.fillRect(QRect(QPoint(x, y), size), ColorToQColor(BrushColor));
    if (webdings) {
        WebdingsDrawText(p, x, y, shown.shown, FontPixelHeight(Font), color);
        return size.height();
    }
    const QFont font = MakeQFont(Font);
    const QFontMetrics fm(font, image_);
    p.setFont(font);
    p.setPen(color);
    p.drawText(x, y + fm.ascent(), shown.shown);
    const int underlineY = y + fm.ascent() + fm.underlinePos();
    const int thickness = std::max(1, fm.lineWidth());
    for (int i : shown.underlined) {
        // The width of the text before the character gives the start of its underline.
        const int ux = x + fm.horizontalAdvance(shown.shown.left(i));
        const int uw = fm.horizontalAdvance(shown.shown.at(i));
        p.fillRect(QRect(ux, underlineY, uw, thickness), color);
    }
    return size.height();
}

void Canvas::Draw(int x, int y, const QImage& src) {
    // The painter blends by default, so transparent pixels of src leave what is already there.
    QPainter p(image_);
    p.drawImage(x, y, src);
}
