// The skinned button: colours and schemes, painting to the pixel, and real mouse input.
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestUtil.h"
#include "SkinGradient.h"
#include "TSkinButton.h"

namespace {
// Indexed by the code that IndexedColor takes, 0 to 24; entry 0 is ColorFace and entry 7 is
// OverColorGrad. Red is in the low byte: 0x00FFEEDD is red 221, green 238, blue 255.
constexpr TColor kSky[25] = {
    0x00FFEEDD, 0x00FFB66C, 0x00FFA851, 0x00FFECD9, 0x00B35900, 0x00000000, 0x00FFEBD7,
    0x00FFA346, 0x00FF9E3E, 0x00FFE4CA, 0x00B35900, 0x00000000, 0x00FFB366, 0x00FFCE9D,
    0x00FFD3A8, 0x00FF9E3E, 0x00B35900, 0x00000000, 0x00EEEEEE, 0x00FFFFFF, 0x00D2D2D2,
    0x00FFFFFF, 0x00808080, 0x00808080, 0x00FFA953,
};

// The limit of 90 keeps the near-black text apart from its clGray shadow, with channels of 128,
// and from the sky gradient, whose blue stays at 255.
bool IsInk(QRgb p) {
    return qRed(p) < 90 && qGreen(p) < 90 && qBlue(p) < 90;
}

// Bounding box of the caption's text (near-black pixels) inside the border.
QRect InkBox(const QImage& img) {
    // Uniting with an empty rectangle gives the other one, so the first ink pixel sets the box.
    // Without ink it stays empty, which callers rule out before they use its edges.
    QRect box;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            if (IsInk(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

TFont TeenBold() {
    TFont f;
    f.Name = "Teen";
    f.Height = -11;
    f.Bold = true;
    return f;
}

// Every interior pixel of row y has the gradient's step y colour.
void ExpectGradientRows(const QImage& img, TColor face, TColor grad) {
    // The divisor is the full height, border rows included, so row y is step y counted from the
    // top border. ASSERT_EQ leaves only this helper at the first wrong pixel; the calling test
    // goes on.
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            ASSERT_EQ(PixelAt(img, x, y), SkinGradient::At(face, grad, img.height(), y))
                << x << "," << y;
}
}  // namespace

TEST(TSkinButtonTest, DefaultsAreTheSkyPaletteWithWhiteTargets) {
    TSkinButton b;
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_EQ(b.ColorScheme(), csSky);
    EXPECT_EQ(b.State(), TSkinButton::vsNormal);
    for (int code = 0; code < 25; ++code) {
        // A new button reports csSky yet differs from the table at 7 and 13, which stay white
        // until the scheme is set explicitly. Entry 19 is white in the table already.
        const bool whitened = code == 7 || code == 13 || code == 19;
        EXPECT_EQ(b.IndexedColor(code), whitened ? clWhite : kSky[code]) << code;
    }
}

TEST(TSkinButtonTest, AnyColourWriteTurnsTheSchemeCustomAndSkyRestoresAll) {
    TSkinButton b;
    b.SetColorDark(0x123456);
    EXPECT_EQ(b.ColorScheme(), csCustom);
    EXPECT_EQ(b.ColorDark(), 0x123456u);

    b.SetColorScheme(csSky);
    EXPECT_EQ(b.ColorScheme(), csSky);
    for (int code = 0; code < 25; ++code) EXPECT_EQ(b.IndexedColor(code), kSky[code]) << code;
    EXPECT_EQ(b.OverColorGrad(), 0x00FFA346u);

    // Codes outside 0 to 24 change no colour but still turn the scheme custom. Each pass sets
    // csSky first, so the change seen comes from that pass.
    for (int code : {-1, 25, 100}) {
        b.SetColorScheme(csSky);
        b.SetIndexedColor(code, clRed);
        EXPECT_EQ(b.ColorScheme(), csCustom) << code;
        for (int c = 0; c < 25; ++c) EXPECT_EQ(b.IndexedColor(c), kSky[c]);
    }

    b.SetColorScheme(csCustom);  // keeps the colours
    EXPECT_EQ(b.ColorScheme(), csCustom);
    EXPECT_EQ(b.ColorFace(), kSky[0]);
}

TEST(TSkinButtonTest, SkyButtonOfTwentyRowsPaintsGradientAndBorder) {
    TSkinButton b;
    b.SetColorScheme(csSky);
    b.SetBounds(0, 0, 35, 20);
    b.Paint();
    const QImage& img = b.Buffer();
    ASSERT_EQ(img.size(), QSize(35, 20));
    // Row 0 (ColorFace) and row 19 lie under the border; the gradient shows in between.
    EXPECT_EQ(SkinGradient::At(b.ColorFace(), b.ColorGrad(), 20, 0), b.ColorFace());
    // Each step covers a twentieth of the remaining way. Red goes from 221 towards 108: row 1 has
    // 221 - 5.65, rounded to 215, and row 19 is still at 151.
    EXPECT_EQ(SkinGradient::At(b.ColorFace(), b.ColorGrad(), 20, 19), RGBColor(151, 203, 255));
    EXPECT_EQ(PixelAt(img, 1, 1), RGBColor(215, 235, 255));
    EXPECT_EQ(PixelAt(img, 33, 1), RGBColor(215, 235, 255));
    ExpectGradientRows(img, b.ColorFace(), b.ColorGrad());
    for (int y = 1; y < 19; ++y) EXPECT_NE(PixelAt(img, 17, y), b.ColorGrad());
    for (int x = 0; x < 35; ++x) {
        EXPECT_EQ(PixelAt(img, x, 0), b.ColorBorder());
        EXPECT_EQ(PixelAt(img, x, 19), b.ColorBorder());
    }
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(PixelAt(img, 0, y), b.ColorBorder());
        EXPECT_EQ(PixelAt(img, 34, y), b.ColorBorder());
    }
}

TEST(TSkinButtonTest, MnemonicCaptionIsCentredWithShadowAndUnderline) {
    TSkinButton b;
    b.SetBounds(0, 0, 35, 20);
    b.SetFont(TeenBold());
    b.SetCaption("&E&xit");
    b.Paint();
    const QImage& img = b.Buffer();
    const QRect ink = InkBox(img);
    ASSERT_FALSE(ink.isEmpty());
    // Centred within a pixel or two (the raw width, '&'s included, places the rectangle).
    EXPECT_NEAR(ink.left() + ink.width() / 2.0, 35 / 2.0, 2.0);
    // The underline under "Ex" is the longest run of ink in one row.
    int longest = 0;
    // A pixel without ink resets the run, so separate strokes do not add up. The two marked
    // letters are neighbours, which joins their underlines into one run.
    for (int y = ink.top(); y <= ink.bottom(); ++y) {
        int run = 0;
        for (int x = ink.left(); x <= ink.right(); ++x) {
            run = IsInk(img.pixel(x, y)) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GE(longest, 9);
    EXPECT_LT(longest, ink.width());
    // The grey shadow shows where the text does not cover it.
    int grey = 0;
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 34; ++x)
            if (PixelAt(img, x, y) == clGray) ++grey;
    EXPECT_GT(grey, 5);
}

TEST(TSkinButtonTest, GlyphCaptionIsCentred) {
    TSkinButton b;
    b.SetBounds(0, 0, 35, 20);
    TFont webdings;
    webdings.Name = "Webdings";
    webdings.Height = -21;
    b.SetFont(webdings);
    b.SetCaption("4");
    b.Paint();
    const QRect ink = InkBox(b.Buffer());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 17, 3);
    EXPECT_NEAR(ink.center().y(), 10, 3);
}

TEST(TSkinButtonTest, CaptionAndColourChangesOnlyInvalidate) {
    ShownHost host;
    // Declared after the host, the button is destroyed first and leaves its parent; in the other
    // order the window would delete an object on the stack.
    TSkinButton b(&host.window);
    b.SetBounds(10, 10, 35, 20);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    QCoreApplication::processEvents();
    // This has to be a copy, since a reference would compare the buffer with itself. The events
    // processed before it let the first paint finish.
    const QImage before = b.Buffer();
    b.SetColorFace(clRed);
    b.SetCaption("Add");
    EXPECT_EQ(b.Buffer(), before);  // nothing painted yet
    QTRY_COMPARE(PixelAt(b.Buffer(), 1, 1), SkinGradient::At(clRed, b.ColorGrad(), 20, 1));
}

// The window owns the button. The tests read Buffer() without calling Paint(), so they rely on the
// button painting itself in an exposed window.
class TSkinButtonInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        button = new TSkinButton(&host.window);
        button->SetBounds(10, 10, 35, 20);
        button->OnClick = [this] {
            ++clicks;
            stateAtClick = button->State();
        };
        host.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    }
    void Hover(QPoint p) { QTest::mouseMove(button, p); }

    ShownHost host;
    TSkinButton* button = nullptr;
    int clicks = 0;
    int stateAtClick = -1;
    const QPoint inside{17, 10};
    const QPoint outside{60, 10};
};

TEST_F(TSkinButtonInputTest, PressLeaveReenterRelease) {
    Hover(inside);
    EXPECT_EQ(button->State(), TSkinButton::vsOver);
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(button->State(), TSkinButton::vsDown);
    EXPECT_TRUE(button->MouseHeld());
    // Read straight after the press: a state change has to paint at once, while a colour change
    // only invalidates.
    ExpectGradientRows(button->Buffer(), button->DownColorFace(), button->DownColorGrad());
    Hover(outside);
    EXPECT_EQ(button->State(), TSkinButton::vsNormal);
    // The hold is remembered while the pointer is away, so coming back shows vsDown without a new
    // press.
    Hover(inside);
    EXPECT_EQ(button->State(), TSkinButton::vsDown);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 1);
    // OnClick runs between two states: vsDown has ended, and vsOver is set only after the handler
    // returns.
    EXPECT_EQ(stateAtClick, TSkinButton::vsNormal);
    EXPECT_EQ(button->State(), TSkinButton::vsOver);
    EXPECT_FALSE(button->MouseHeld());
    ExpectGradientRows(button->Buffer(), button->OverColorFace(), button->OverColorGrad());
    Hover(outside);
    EXPECT_EQ(button->State(), TSkinButton::vsNormal);
}

TEST_F(TSkinButtonInputTest, ReleaseOutsideGivesNoClick) {
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    Hover(outside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->State(), TSkinButton::vsNormal);
    // The hold ends even without a click; otherwise the pointer's next visit would show the button
    // down.
    EXPECT_FALSE(button->MouseHeld());
}

TEST_F(TSkinButtonInputTest, ReleaseOnTheEdgeClicksButIsNotOver) {
    // The click takes the client area with its edges; the over state only its inside.
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    // The leftmost column still belongs to the client area. The corner (0, 0) would not do, as
    // QTest takes a null point for the widget's centre.
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(0, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->State(), TSkinButton::vsNormal);
}

TEST_F(TSkinButtonInputTest, RightButtonShowsNoDownAndNoClick) {
    Hover(inside);
    QTest::mousePress(button, Qt::RightButton, {}, inside);
    EXPECT_EQ(button->State(), TSkinButton::vsOver);
    EXPECT_FALSE(button->MouseHeld());
    QTest::mouseRelease(button, Qt::RightButton, {}, inside);
    EXPECT_EQ(button->State(), TSkinButton::vsOver);
    EXPECT_EQ(clicks, 0);
}

TEST_F(TSkinButtonInputTest, DoubleClickFiresOnce) {
    // What a widget receives for a double click: press, release, double click, release.
    QTest::mousePress(button, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    QTest::mouseDClick(button, Qt::LeftButton, {}, inside);
    // A double click shows the button down as a press does, but its release adds no click: the
    // single one counted comes from the first release.
    EXPECT_EQ(button->State(), TSkinButton::vsDown);
    QTest::mouseRelease(button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->State(), TSkinButton::vsOver);
    EXPECT_FALSE(button->MouseHeld());
}
