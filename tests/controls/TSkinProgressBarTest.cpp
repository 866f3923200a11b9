// The skinned progress bar on the main window's 193 x 10 geometry.
#include <gtest/gtest.h>

#include <QTest>

#include "ControlTestUtil.h"
#include "SkinGradient.h"
#include "TSkinProgressBar.h"

namespace {
// Checks the bar's pixels against colours worked out from its own colour properties. The fixture
// sizes the bar and puts it at 50, and the tests then read its off-screen buffer, so no window is
// needed except where a grab is compared. What ties the tests together is the redraw flag: a
// position lower than the last one sets it and repaints the background, any other position clears
// it and paints only the fill. Order therefore matters, since the fixture's own assignment leaves
// the flag set.
class ProgressBar : public ::testing::Test {
  protected:
    void SetUp() override {
        bar.SetBounds(2, 51, 193, 10);
        bar.SetPosition(50);
    }
    // The background gradient has 8 steps for a height of 10, the rows left inside the border,
    // while the fill's spans all 10. Both take the bar's row number unshifted.
    TColor Back(int row) const {
        return SkinGradient::At(bar.BackColorFace(), bar.BackColorGrad(), 8, row);
    }
    TColor Fill(int row) const {
        return SkinGradient::At(bar.ForeColorFace(), bar.ForeColorGrad(), 10, row);
    }
    TColor At(int x, int y) const { return PixelAt(bar.Buffer(), x, y); }
    TSkinProgressBar bar;
};
}  // namespace

TEST(TSkinProgressBarTest, Defaults) {
    TSkinProgressBar bar;
    EXPECT_EQ(bar.size(), QSize(200, 16));
    EXPECT_EQ(bar.Buffer().size(), QSize(200, 16));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Step(), 10);
    // The largest int, so a first assignment of any ordinary value counts as a lower position and
    // draws the background.
    EXPECT_EQ(bar.Position(), 2147483647);
    EXPECT_EQ(bar.ColorScheme(), csSky);
    EXPECT_EQ(bar.ColorBorder(), 0x00B35900u);
    EXPECT_EQ(bar.BackColorFace(), 0x00FFEAD5u);
    EXPECT_EQ(bar.BackColorGrad(), clWhite);
    EXPECT_EQ(bar.ForeColorFace(), 0x00FFEEDDu);
    EXPECT_EQ(bar.ForeColorGrad(), 0x00FFAE5Eu);
}

TEST(TSkinProgressBarTest, FirstAssignmentRedrawsTheBackground) {
    TSkinProgressBar bar;  // buffer already at its size: only the position sets the flag
    EXPECT_FALSE(bar.RedrawBackground());
    bar.SetPosition(100);
    EXPECT_TRUE(bar.RedrawBackground());
    // Column 150 lies in the fill at 100 and in the background at 0. At height 16 the fill
    // gradient has 16 steps and the background 14.
    EXPECT_EQ(PixelAt(bar.Buffer(), 150, 3), SkinGradient::At(0x00FFEEDD, 0x00FFAE5E, 16, 3));
    bar.SetPosition(100);
    EXPECT_FALSE(bar.RedrawBackground());
    bar.SetPosition(-5);  // below Min: still a lower value
    EXPECT_TRUE(bar.RedrawBackground());
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(PixelAt(bar.Buffer(), 150, 3), SkinGradient::At(0x00FFEAD5, clWhite, 14, 3));
}

TEST_F(ProgressBar, HalfwayPixels) {
    // 191 inner columns times 50 is 9550, so the fill covers columns 1 to 96. Its first and last
    // columns each hold one colour from top to bottom; only the columns between them follow the
    // row gradient.
    EXPECT_EQ(bar.FillWidth(), 96);  // 9550 / 100 = 95.5, ties to even
    const TColor border = bar.ColorBorder();
    for (int x : {0, 50, 96, 150, 192}) {
        EXPECT_EQ(At(x, 0), border);
        EXPECT_EQ(At(x, 9), border);
    }
    for (int y = 1; y < 9; ++y) {
        EXPECT_EQ(At(0, y), border);
        EXPECT_EQ(At(192, y), border);
        EXPECT_EQ(At(1, y), RGBColor(208, 232, 255)) << y;   // fill row 1
        EXPECT_EQ(At(96, y), RGBColor(149, 202, 255)) << y;  // fill row 8
        EXPECT_EQ(At(50, y), Fill(y)) << y;
        EXPECT_EQ(At(95, y), Fill(y)) << y;
        EXPECT_EQ(At(97, y), Back(y)) << y;
        EXPECT_EQ(At(191, y), Back(y)) << y;
    }
}

TEST_F(ProgressBar, ZeroAndOverfullPositions) {
    bar.SetPosition(0);
    EXPECT_EQ(bar.FillWidth(), 0);
    for (int y = 1; y < 9; ++y) {
        EXPECT_EQ(At(1, y), Back(1));  // the edge column takes the background's row 1
        EXPECT_EQ(At(50, y), Back(y));
    }
    EXPECT_EQ(At(0, 5), bar.ColorBorder());

    // Max below the position keeps the position and shows a full bar.
    bar.SetPosition(80);
    // The position is not clamped to the new Max: 80 of 40 would ask for twice the inner width,
    // yet the fill ends at column 191, inside the border.
    bar.SetMax(40);
    EXPECT_EQ(bar.Max(), 40);
    EXPECT_EQ(bar.Position(), 80);
    for (int y = 1; y < 9; ++y) EXPECT_EQ(At(191, y), Fill(y));
}

TEST_F(ProgressBar, RangeSettersRefuseAnInvertedRange) {
    bar.SetMin(20);
    bar.SetMax(10);
    EXPECT_EQ(bar.Max(), 100);
    // Max equal to Min is accepted; only a Max below Min, or a Min above Max, is refused and
    // leaves the old value.
    bar.SetMax(20);
    bar.SetMin(21);
    EXPECT_EQ(bar.Min(), 20);
    EXPECT_EQ(bar.Max(), 20);
    // Max == Min: no division, no fill.
    EXPECT_EQ(bar.FillWidth(), 0);
    // 20 is lower than 50, so the background is redrawn and covers column 50, which the old fill
    // reached.
    bar.SetPosition(20);
    EXPECT_EQ(At(50, 4), Back(4));
}

TEST_F(ProgressBar, NewColoursWaitForALowerPosition) {
    bar.SetPosition(50);  // not lower: clears the flag the first assignment set
    ASSERT_FALSE(bar.RedrawBackground());
    // Column 150 is right of the fill, which ends at column 96, so it shows background only.
    const TColor oldBack = At(150, 4);
    bar.SetBackColorFace(clRed);
    bar.SetBackColorGrad(clNavy);
    bar.SetForeColorFace(clBlack);
    EXPECT_EQ(bar.ColorScheme(), csCustom);
    bar.PaintNow();  // a repaint for any other reason: background stays
    EXPECT_EQ(At(150, 4), oldBack);
    EXPECT_EQ(At(50, 4), Fill(4));  // the fill follows its new colours at once

    bar.SetPosition(51);
    EXPECT_EQ(At(150, 4), oldBack);
    // 51 to 50 is a drop, which is what finally brings the new background colours in.
    bar.SetPosition(50);
    EXPECT_EQ(At(150, 4), Back(4));

    // A resized bar redraws everything.
    bar.SetBackColorFace(clGray);
    bar.SetBounds(2, 51, 150, 10);
    bar.PaintNow();
    EXPECT_TRUE(bar.RedrawBackground());
    EXPECT_EQ(At(140, 4), Back(4));
}

TEST_F(ProgressBar, HiddenBarPaintsNothing) {
    // The fixture's bar was never shown and still paints, so it takes an explicit hide() to stop
    // the drawing. The position is stored all the same.
    bar.hide();
    const QImage before = bar.Buffer();
    bar.SetPosition(10);
    EXPECT_EQ(bar.Buffer(), before);
    EXPECT_EQ(bar.Position(), 10);
}

TEST(TSkinProgressBarTest, ShownBarShowsItsBuffer) {
    ShownHost host;
    auto* bar = new TSkinProgressBar(&host.window);
    bar->SetBounds(2, 51, 193, 10);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    bar->SetPosition(30);
    // QImage equality also compares the format, so the grab is converted before the two are
    // compared.
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, bar->Buffer());
    EXPECT_EQ(PixelAt(shown, 1, 4), RGBColor(208, 232, 255));
}
