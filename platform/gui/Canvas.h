#pragma once
// Off-screen drawing with GDI's rules on a QImage (RGB32), antialiasing off:
// rectangles are (Left, Top, Right, Bottom) with Right and Bottom exclusive; a line's end
// point is not drawn; FrameRect draws one pixel inside the rectangle; Rectangle outlines
// from (l, t) to (r - 1, b - 1). Font faces go through the substitution table of
// Fonts.h, and "Webdings" text is painted as vector glyphs (Glyphs.h).
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>
#include <vector>

#include "Color.h"

// What Pixel() answers outside the image, as the platform's pixel read does.
constexpr TColor clInvalid = 0xFFFFFFFF;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    bool operator==(const TRect&) const = default;
};

// A font as the designed form names it. Height < 0 is a character height in pixels;
// Height > 0 a cell height; Size (points at 96 dpi) is used when Height is 0.
struct TFont {
    QString Name = "Tahoma";
    int Height = 0;
    int Size = 8;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TColor Color = clBlack;
    int Escapement = 0;  // tenths of a degree, counter-clockwise (900 = text running upwards)
    bool operator==(const TFont&) const = default;
};

// DrawText flags (the subset the program uses), with their platform values.
enum : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_VCENTER = 0x4,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_NOPREFIX = 0x800,
};

class Canvas {
  public:
    explicit Canvas(QImage* target);

    QImage* Image() const { return image_; }

    // Drawing state, as a GDI canvas keeps it.
    TColor BrushColor = clWhite;
    bool BrushClear = false;  // transparent brush: text backgrounds and shape fills are not drawn
    TColor PenColor = clBlack;
    TFont Font;

    void FillRect(const TRect& r);             // brush colour, right/bottom exclusive
    void FillRect(const TRect& r, TColor c);   // explicit colour
    void FrameRect(const TRect& r, TColor c);  // one-pixel frame inside r
    void Rectangle(const TRect& r);  // pen outline (l,t)-(r-1,b-1), brush fill unless clear
    void RoundRect(const TRect& r, int ellipseW, int ellipseH);  // brush fill, pen outline
    void Polygon(const std::vector<QPoint>& pts);                // brush fill, pen outline
    void MoveTo(int x, int y);
    void LineTo(int x, int y);                            // pen colour, end point excluded
    void Line(int x1, int y1, int x2, int y2, TColor c);  // end point excluded
    void SetPixel(int x, int y, TColor c);
    TColor Pixel(int x, int y) const;  // resolved 0x00BBGGRR, clInvalid outside

    QSize TextExtent(const QString& text) const;  // raw text, '&' included
    int TextWidth(const QString& text) const { return TextExtent(text).width(); }
    int TextHeight(const QString& text) const { return TextExtent(text).height(); }
    void TextOut(int x, int y, const QString& text);  // Font.Color; background unless BrushClear
    // The run's text in its font and Font.Color, as TextOut would draw it.
    void TextOut(int x, int y, const class TextRun& run);
    // Lays text out in r by the DT_* flags; '&' underlines the next character unless
    // DT_NOPREFIX ('&&' draws one '&'). Returns the text height.
    int DrawText(const QString& text, const TRect& r, unsigned flags);

    void Draw(int x, int y, const QImage& src);  // copy src at (x, y)

  private:
    // Shapes: pen outline, brush fill (none when BrushClear), no antialiasing.
    void PrepareShape(QPainter& p) const;

    QImage* image_;
    QPoint penPos_;
};
