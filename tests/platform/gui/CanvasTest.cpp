// Canvas drawing rules, font substitution and the vector transport glyphs.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include "Canvas.h"
#include "Fonts.h"
#include "Glyphs.h"
#include "TextRun.h"

namespace {
// The default size makes column 39 and row 29 the last ones inside, and the edge checks below
// depend on that.
QImage White(int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

TColor At(const QImage& img, int x, int y) {
    return RgbToColor(img.pixel(x, y));
}

// Bounding box of every pixel that is not white.
QRect Ink(const QImage& img) {
    // The box stays null, and so empty, when no pixel was painted; tests use that to detect blank
    // output.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

// A negative Height is the pixel size of the letters, here 11; a positive one would be the height
// of the whole cell.
TFont TextFont() {
    TFont f;
    f.Name = "Teen";
    f.Height = -11;
    f.Bold = true;
    return f;
}

TFont Webdings(int height) {
    TFont f;
    f.Name = "Webdings";
    f.Height = height;
    return f;
}
}  // namespace

// The start pixel is painted and the end pixel is not, whatever the direction, so joined lines
// share a corner without painting it twice.
TEST(CanvasTest, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x1, y1, x2, y2;
        int drawnX, drawnY;      // the last pixel drawn
        int skippedX, skippedY;  // the end point
    };
    const Case cases[] = {
        {2, 5, 10, 5, 9, 5, 10, 5},    // right
        {10, 6, 2, 6, 3, 6, 2, 6},     // left
        {4, 1, 4, 9, 4, 8, 4, 9},      // down
        {5, 9, 5, 1, 5, 2, 5, 1},      // up
        {1, 10, 8, 17, 7, 16, 8, 17},  // diagonal
    };
    // A fresh image for each row keeps one line from colouring the pixel that another must leave
    // white.
    for (const Case& c : cases) {
        QImage img = White();
        Canvas canvas(&img);
        canvas.Line(c.x1, c.y1, c.x2, c.y2, clRed);
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(At(img, c.x1, c.y1), clRed);
        EXPECT_EQ(At(img, c.drawnX, c.drawnY), clRed);
        EXPECT_EQ(At(img, c.skippedX, c.skippedY), clWhite);
    }
    QImage img = White();
    Canvas canvas(&img);
    canvas.Line(3, 3, 3, 3, clRed);  // zero length: nothing
    canvas.PenColor = clNavy;
    // LineTo stops short of its target but moves the pen there, so the next segment starts at (5,
    // 0).
    canvas.MoveTo(0, 0);
    canvas.LineTo(5, 0);
    canvas.LineTo(5, 4);  // the corner comes from the second line's start
    EXPECT_EQ(At(img, 3, 3), clWhite);
    EXPECT_EQ(At(img, 5, 0), clNavy);
    EXPECT_EQ(At(img, 5, 3), clNavy);
    EXPECT_EQ(At(img, 5, 4), clWhite);
}

// The horizontal line spans 4,000,000,000 pixels, more than a 32-bit int holds, so a length worked
// out in int would overflow. The vertical one runs upwards and ends at -5, outside the image, so
// row 0 is still painted.
TEST(CanvasTest, LongLinesAreClippedToTheImage) {
    QImage img = White();
    Canvas canvas(&img);
    canvas.Line(-2000000000, 2, 2000000000, 2, clRed);
    canvas.Line(3, 2000000000, 3, -5, clRed);
    EXPECT_EQ(At(img, 0, 2), clRed);
    EXPECT_EQ(At(img, 39, 2), clRed);
    EXPECT_EQ(At(img, 3, 0), clRed);
    EXPECT_EQ(At(img, 3, 29), clRed);
}

// The braces give left, top, right and bottom, while QRect takes a width and height: {2, 2, 6, 5}
// covers columns 2 to 5 and rows 2 to 4, a 4 by 3 box.
TEST(CanvasTest, RectanglesFollowTheExclusiveRightAndBottom) {
    QImage img = White();
    Canvas canvas(&img);
    canvas.FillRect({2, 2, 6, 5}, clRed);
    EXPECT_EQ(Ink(img), QRect(2, 2, 4, 3));

    // The canvas was built on the address of img, so its next drawing lands in the newly assigned
    // picture.
    img = White();
    canvas.FrameRect({10, 10, 15, 14}, clNavy);
    EXPECT_EQ(Ink(img), QRect(10, 10, 5, 4));
    EXPECT_EQ(At(img, 14, 13), clNavy);
    EXPECT_EQ(At(img, 12, 12), clWhite);  // hollow

    img = White();
    canvas.PenColor = clBlack;
    canvas.BrushColor = clRed;
    canvas.Rectangle({0, 0, 6, 4});
    EXPECT_EQ(Ink(img), QRect(0, 0, 6, 4));
    EXPECT_EQ(At(img, 5, 3), clBlack);
    EXPECT_EQ(At(img, 2, 2), clRed);
    // A clear brush leaves the inside untouched, although BrushColor is still red.
    canvas.BrushClear = true;
    canvas.Rectangle({10, 0, 16, 4});
    EXPECT_EQ(At(img, 12, 2), clWhite);

    // Off-image parts and empty rectangles are harmless.
    canvas.FillRect({-10, -10, 100, 1}, clGray);
    // Left equals right, so nothing is drawn. The grey fill above covers only row 0, so it cannot
    // affect the check at (5, 6).
    canvas.FrameRect({5, 5, 5, 9}, clGray);
    EXPECT_EQ(At(img, 39, 0), clGray);
    EXPECT_EQ(At(img, 5, 6), clWhite);
}

TEST(CanvasTest, ShapesStayInsideTheirOutline) {
    QImage img = White();
    Canvas canvas(&img);
    canvas.PenColor = clBlack;
    canvas.BrushColor = clRed;
    canvas.RoundRect({2, 2, 22, 12}, 6, 6);
    EXPECT_EQ(Ink(img), QRect(2, 2, 20, 10));
    EXPECT_EQ(At(img, 12, 7), clRed);
    EXPECT_EQ(At(img, 2, 2), clWhite);  // rounded corner

    img = White();
    canvas.Polygon({QPoint(5, 5), QPoint(15, 5), QPoint(10, 15)});
    // Polygon corners are themselves painted: x from 5 to 15 makes 11 columns, where a rectangle
    // with those edges would make 10.
    EXPECT_EQ(Ink(img), QRect(5, 5, 11, 11));
    EXPECT_EQ(At(img, 10, 8), clRed);
}

TEST(CanvasTest, PixelReadsResolvedColours) {
    QImage img = White();
    Canvas canvas(&img);
    // A system colour is stored as the actual colour it stands for, so reading it back gives the
    // resolved value and not the constant.
    canvas.SetPixel(1, 1, clBtnFace);
    EXPECT_EQ(canvas.Pixel(1, 1), ResolveColor(clBtnFace));
    // Reads outside the image return clInvalid; column 40 is the first one past the right edge.
    EXPECT_EQ(canvas.Pixel(-1, 0), clInvalid);
    EXPECT_EQ(canvas.Pixel(40, 0), clInvalid);
    canvas.SetPixel(40, 0, clRed);  // ignored
}

// The text is drawn once through DrawText and once through TextOut at a position worked out by
// hand, and the two images must match pixel for pixel. The rectangle is 100 by 30, so the offsets
// are half of what the text extent leaves, rounded down.
TEST(CanvasTest, DrawTextCentresTheShownText) {
    QImage centred = White(120, 40);
    Canvas canvas(&centred);
    canvas.Font = TextFont();
    canvas.BrushClear = true;
    const TRect r{10, 5, 110, 35};
    const int h = canvas.DrawText("Save", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const QSize extent = canvas.TextExtent("Save");
    EXPECT_EQ(h, extent.height());

    QImage placed = White(120, 40);
    Canvas reference(&placed);
    reference.Font = TextFont();
    reference.BrushClear = true;
    reference.TextOut(10 + (100 - extent.width()) / 2, 5 + (30 - extent.height()) / 2, "Save");
    EXPECT_EQ(centred, placed);
    // Two blank images would also compare equal, so some ink is required.
    EXPECT_FALSE(Ink(centred).isEmpty());
}

TEST(CanvasTest, AmpersandsUnderlineOrDouble) {
    const TRect r{2, 2, 118, 38};
    // The rectangle starts at (2, 2) and no vertical flag is passed, so left-aligned text lands
    // where the out helper below puts it.
    auto drawn = [&](const QString& text, unsigned flags) {
        QImage img = White(120, 40);
        Canvas canvas(&img);
        canvas.Font = TextFont();
        canvas.BrushClear = true;
        canvas.DrawText(text, r, flags | DT_SINGLELINE);
        return img;
    };
    auto out = [&](const QString& text) {
        QImage img = White(120, 40);
        Canvas canvas(&img);
        canvas.Font = TextFont();
        canvas.BrushClear = true;
        canvas.TextOut(2, 2, text);
        return img;
    };
    // A doubled ampersand shows as one, and DT_NOPREFIX turns the marking off so that every
    // ampersand is shown.
    EXPECT_EQ(drawn("A&&B", DT_LEFT), out("A&B"));
    EXPECT_EQ(drawn("&E&xit", DT_LEFT | DT_NOPREFIX), out("&E&xit"));

    // "&E&xit" shows "Exit" plus a line under "Ex", below the letters' baseline.
    const QImage mnemonic = drawn("&E&xit", DT_LEFT);
    const QImage plain = out("Exit");
    QFontMetrics fm(MakeQFont(TextFont()));
    // This is the first column after "Ex", hence the -1 when it is compared with the inclusive
    // right edge of the difference.
    const int exRight = 2 + fm.horizontalAdvance("Ex");
    // Both images hold the same letters, so the pixels that differ are the underline alone.
    QRect diff;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (mnemonic.pixel(x, y) != plain.pixel(x, y)) diff |= QRect(x, y, 1, 1);
    ASSERT_FALSE(diff.isEmpty());
    EXPECT_GE(diff.left(), 2);
    EXPECT_LE(diff.right(), exRight - 1);
    EXPECT_GE(diff.width(), fm.horizontalAdvance("Ex") - 1);
    // The text starts at row 2, so the baseline lies 2 plus the ascent down, and the line may not
    // begin above it.
    EXPECT_GT(diff.top(), 2 + fm.ascent() - 1);
    EXPECT_EQ(At(mnemonic, 3, diff.top()), clBlack);
}

TEST(CanvasTest, TextBackgroundUnlessClearBrush) {
    QImage img = White(120, 40);
    Canvas canvas(&img);
    canvas.Font = TextFont();
    canvas.BrushColor = clSilver;
    canvas.TextOut(5, 5, "Load");
    const QSize extent = canvas.TextExtent("Load");
    // The silver background counts as ink, so the box must equal the full text extent and not just
    // the letters.
    EXPECT_EQ(Ink(img), QRect(QPoint(5, 5), extent));
    EXPECT_EQ(At(img, 5, 5), clSilver);
}

TEST(CanvasTest, EscapementRunsTextUpwards) {
    QImage img = White(60, 120);
    Canvas canvas(&img);
    canvas.Font = TextFont();
    // Escapement is in tenths of a degree, so 900 is a quarter turn anticlockwise.
    canvas.Font.Escapement = 900;
    canvas.BrushClear = true;
    canvas.TextOut(10, 110, "Tunewick");
    const QSize extent = canvas.TextExtent("Tunewick");
    const QRect ink = Ink(img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_GE(ink.left(), 10);
    // Turned upright, the text height runs along x and its advance along y, so the two parts of
    // the extent swap roles in these bounds.
    EXPECT_LE(ink.right(), 10 + extent.height());
    EXPECT_LE(ink.bottom(), 110);
    EXPECT_GE(ink.top(), 110 - extent.width() - 1);  // antialiased edges may bleed a pixel
}

// A shaped run draws exactly what TextOut draws, wherever the strip has scrolled it, over
// text already drawn; what it cannot reproduce goes the plain way.
TEST(CanvasTest, TextRunDrawsWhatTextOutDraws) {
    TFont underlined = TextFont();
    underlined.Underline = true;
    TFont upwards = TextFont();
    upwards.Escapement = 900;
    TFont strip = TextFont();
    // With Height at zero the point size takes effect.
    strip.Height = 0;
    strip.Size = 8;
    const struct {
        QString text;
        TFont font;
    } cases[] = {
        {"Tunewick - 01 Intro.mp3", strip},
        {"fi ffl AV Wa To.", TextFont()},  // ligatures and kerning pairs
        {QString::fromUtf8("Ærøskøbing – Čeština"), strip},
        {QString::fromUtf8("שלום abc مرحبا 123"), strip},  // both directions in one line
        {QString::fromUtf8("abc שלום def"), strip},
        {QString::fromUtf8("\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x8e\xb5"), strip},  // no glyph: boxes
        {"a\tb\nc", strip},
        {"Load", underlined},
        {"Up", upwards},
        {"", strip},
    };
    for (const auto& c : cases) {
        const TextRun run(c.text, c.font);
        EXPECT_TRUE(run.Holds(c.text, c.font));
        // The offsets cover text cut off at the left edge, text at the edge, text fully inside,
        // and text that can run over the "3:07" drawn at 86.
        for (const int x : {-7, 0, 3, 60}) {
            // Taking either a TextRun or a plain string lets both go through identical steps. The
            // coloured ground makes differences in edge blending visible too.
            auto draw = [&](auto&& text) {
                QImage img(205, 30, QImage::Format_RGB32);
                img.fill(QColor(40, 60, 90));
                Canvas canvas(&img);
                canvas.BrushClear = true;
                canvas.Font = TextFont();
                canvas.Font.Color = clSilver;
                canvas.TextOut(86, 16, "3:07");
                canvas.Font = c.font;
                canvas.Font.Color = clWhite;
                canvas.TextOut(x, 12, text);
                return img;
            };
            EXPECT_EQ(draw(run), draw(c.text)) << c.text.toStdString() << " at " << x;
        }
    }
    TFont other = strip;
    other.Bold = !strip.Bold;
    // Colour is not part of what a run is tied to, so a recoloured font can reuse it; a change of
    // weight or text cannot.
    TFont recoloured = strip;
    recoloured.Color = clRed;
    const TextRun run("Tunewick", strip);
    EXPECT_TRUE(run.Holds("Tunewick", recoloured));
    EXPECT_FALSE(run.Holds("Tunewick", other));
    EXPECT_FALSE(run.Holds("Tunewic", strip));
}

TEST(FontsTest, DesignedFacesMapOntoInstalledOnes) {
    const struct {
        const char* designed;
        const char* installed;
    } cases[] = {{"Teen", "DejaVu Sans"},
                 {"Trebuchet MS", "DejaVu Sans"},
                 {"tahoma", "DejaVu Sans"},
                 {"Comic Sans MS", "Comic Neue"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteFontFamily(c.designed), c.installed);
        TFont f;
        f.Name = c.designed;
        // QFontInfo reports the family Qt really resolved, so this passes only where the
        // substitute fonts are installed.
        EXPECT_EQ(QFontInfo(MakeQFont(f)).family(), c.installed) << c.designed;
    }
    TFont w = Webdings(-21);
    EXPECT_TRUE(IsWebdings(w));
    EXPECT_FALSE(IsWebdings(TextFont()));
}

TEST(FontsTest, HeightsAndPointSizes) {
    TFont f = TextFont();
    EXPECT_EQ(MakeQFont(f).pixelSize(), 11);
    f.Height = 0;
    f.Size = 8;  // 8 pt at 96 dpi = 10.67 px
    EXPECT_EQ(MakeQFont(f).pixelSize(), 11);
    // Size is still 8 here, so this also shows that a non-zero Height wins over it.
    f.Height = 20;  // a cell height: ascent + descent
    EXPECT_NEAR(QFontMetrics(MakeQFont(f)).height(), 20, 1);
    EXPECT_LT(MakeQFont(f).pixelSize(), 20);
}

// Each glyph cell is a square with sides equal to the font height, so two characters at 21 measure
// 42 by 21. Empty text keeps the height but has no width.
TEST(GlyphsTest, CellsScaleWithTheHeight) {
    QImage img = White(60, 30);
    Canvas canvas(&img);
    canvas.Font = Webdings(-21);
    EXPECT_EQ(canvas.TextExtent("4"), QSize(21, 21));
    EXPECT_EQ(canvas.TextExtent(";:"), QSize(42, 21));
    canvas.Font = Webdings(-18);
    EXPECT_EQ(canvas.TextExtent("0"), QSize(18, 18));
    EXPECT_EQ(WebdingsTextExtent("", 21), QSize(0, 21));
}

TEST(GlyphsTest, EachTransportGlyphDrawsInsideItsCell) {
    // Images of the glyphs drawn so far; a repeat would mean two characters share one symbol.
    QList<QImage> seen;
    for (QChar ch : QString("4;<978:0")) {
        QImage img = White(60, 60);
        Canvas canvas(&img);
        canvas.Font = Webdings(-21);
        canvas.BrushClear = true;
        canvas.TextOut(20, 20, QString(ch));
        const QRect ink = Ink(img);
        SCOPED_TRACE(QString(ch).toStdString());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(20, 20, 21, 21).contains(ink));
        EXPECT_GE(ink.width(), 8);
        for (int y = 0; y < 60; ++y)  // aliased: only the glyph colour and the background
            for (int x = 0; x < 60; ++x)
                ASSERT_TRUE(At(img, x, y) == clBlack || At(img, x, y) == clWhite);
        EXPECT_FALSE(seen.contains(img));
        seen.append(img);
    }
    // Play sits in the middle of its cell, so centring the caption centres the symbol.
    QImage img = White(60, 60);
    Canvas canvas(&img);
    canvas.Font = Webdings(-21);
    canvas.BrushClear = true;
    // The 21-pixel cell starts at (60 - 21) / 2 = 19 and has its middle at 29, within the
    // tolerance of 3 around 30.
    canvas.DrawText("4", {0, 0, 60, 60}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const QRect ink = Ink(img);
    EXPECT_NEAR(ink.center().x(), 30, 3);
    EXPECT_NEAR(ink.center().y(), 30, 3);

    img = White(60, 60);
    canvas.TextOut(5, 5, "x");  // not a transport glyph: a blank cell
    EXPECT_TRUE(Ink(img).isEmpty());
}
