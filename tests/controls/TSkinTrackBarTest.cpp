// The skinned track bar, on the main window's volume bar geometry (193 x 20, 0..10).
#include <gtest/gtest.h>

#include <QTest>
#include <set>

#include "ControlTestUtil.h"
#include "SkinGradient.h"
#include "TSkinTrackBar.h"

namespace {
// Columns of the given rows that hold the tick colour.
std::set<int> TickColumns(const TSkinTrackBar& bar, int firstRow, int lastRow) {
    // Every column is checked over the whole row range: a column with the tick colour in only some
    // of the rows fails the test and is left out of the set. Callers pass rows 17 to 19 for the
    // bottom ticks and 0 to 2 for the top ones, clear of the thumb, which fills rows 4 to 15.
    std::set<int> columns;
    const QImage& img = bar.Buffer();
    for (int x = 0; x < img.width(); ++x) {
        bool all = true, any = false;
        for (int y = firstRow; y <= lastRow; ++y) {
            const bool tick = PixelAt(img, x, y) == bar.TickColor();
            all = all && tick;
            any = any || tick;
        }
        EXPECT_EQ(all, any) << "partial tick at column " << x;
        if (all) columns.insert(x);
    }
    return columns;
}

// Bar with automatic ticks that has painted once but was never shown. The handler is attached
// last, so nothing done during setup is counted in changes.
class VolumeBar : public ::testing::Test {
  protected:
    void SetUp() override {
        bar.SetBounds(2, 28, 193, 20);
        bar.SetTickColor(0x00C88D2D);
        bar.SetTickStyle(tsAuto);  // paints: travel is known from here on
        bar.OnChange = [this] { ++changes; };
    }
    TSkinTrackBar bar;
    int changes = 0;
};
}  // namespace

TEST(TSkinTrackBarTest, Defaults) {
    TSkinTrackBar bar;
    EXPECT_EQ(bar.size(), QSize(100, 28));
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 10);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Frequency(), 1);
    EXPECT_EQ(bar.TickStyle(), tsNone);
    EXPECT_EQ(bar.TickMarks(), tmBottomRight);
    EXPECT_EQ(bar.ColorScheme(), csSky);
    EXPECT_EQ(bar.BackColor(), clBtnFace);
    EXPECT_EQ(bar.ThumbFaceColor(), 0x00FFD9B3u);
    EXPECT_EQ(bar.DisabledTickColor(), clSilver);
    EXPECT_EQ(bar.ThumbState(), TSkinTrackBar::tsNormal);
    EXPECT_EQ(bar.Travel(), 0);
}

TEST(TSkinTrackBarTest, PositionBeforeTheFirstPaintLeavesTheThumbAtZero) {
    TSkinTrackBar bar;
    bar.SetBounds(2, 28, 193, 20);
    bar.SetPosition(5);
    // The thumb is placed from the travel known when the position is set, still 0 here. The paint
    // that follows works out the travel, 193 - 6 = 187, but leaves the thumb where it is.
    EXPECT_EQ(bar.ThumbX(), 0);
    EXPECT_EQ(bar.Travel(), 187);
    bar.Paint();
    EXPECT_EQ(bar.ThumbX(), 0);  // painting never moves the thumb
    // The same value again is enough to place the thumb, now that the travel is known: 187 * 5 /
    // 10 = 93.5, rounded to 94.
    bar.SetPosition(5);
    EXPECT_EQ(bar.ThumbX(), 94);
}

TEST_F(VolumeBar, GeometryAndPixels) {
    bar.SetPosition(5);
    EXPECT_EQ(bar.ThumbWidth(), 6);
    EXPECT_EQ(bar.ThumbHeight(), 12);
    EXPECT_EQ(bar.Travel(), 187);
    EXPECT_EQ(bar.ThumbX(), 94);
    // Right and bottom are exclusive: 100 - 94 is the thumb width and 16 - 4 its height. Thumb and
    // slide are both centred in the 20 rows, with 4 and 7 rows left above them.
    EXPECT_EQ(bar.ThumbRect(), (TRect{94, 4, 100, 16}));
    EXPECT_EQ(bar.SlideRect(), (TRect{0, 7, 193, 13}));

    const QImage& img = bar.Buffer();
    const TColor back = ResolveColor(bar.BackColor());
    // Slide: outline at rows 7 and 12 and the end columns, gradient rows between.
    for (int x : {0, 50, 192}) {
        EXPECT_EQ(PixelAt(img, x, 6), back);
        EXPECT_EQ(PixelAt(img, x, 7), bar.SlideBorderColor());
        EXPECT_EQ(PixelAt(img, x, 12), bar.SlideBorderColor());
        EXPECT_EQ(PixelAt(img, x, 13), back);
    }
    // The gradient counts all 6 slide rows, outline included, so the inner rows use steps 1 to 4;
    // the outline covers steps 0 and 5.
    for (int y = 8; y < 12; ++y)
        EXPECT_EQ(PixelAt(img, 50, y),
                  SkinGradient::At(bar.SlideFaceColor(), bar.SlideGradColor(), 6, y - 7));
    // Thumb: columns 94..99, rows 4..15; gradient runs left to right.
    EXPECT_EQ(PixelAt(img, 94, 3), back);
    EXPECT_EQ(PixelAt(img, 94, 4), bar.ThumbBorderColor());
    EXPECT_EQ(PixelAt(img, 99, 15), bar.ThumbBorderColor());
    EXPECT_EQ(PixelAt(img, 100, 10), PixelAt(img, 50, 10));  // slide again right of it
    EXPECT_EQ(PixelAt(img, 97, 16), back);
    // As with the slide, steps 0 and 5 fall under the outline columns 94 and 99.
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(PixelAt(img, 94 + k, 8),
                  SkinGradient::At(bar.ThumbFaceColor(), bar.ThumbGradColor(), 6, k));
}

TEST_F(VolumeBar, TickStylesAndMarks) {
    // A bottom tick stands at the rounded thumb position plus half the thumb width. Value 1 gives
    // 18.7, rounded to 19, plus 3 = 22; value 10 gives 187 + 3 = 190.
    EXPECT_EQ(TickColumns(bar, 17, 19),
              (std::set<int>{3, 22, 40, 59, 78, 97, 115, 134, 153, 171, 190}));
    EXPECT_TRUE(TickColumns(bar, 0, 2).empty());

    bar.SetFrequency(3);
    // Ticks at 0, 3, 6 and 9, and the end value 10 gets one too although the step of 3 misses it.
    EXPECT_EQ(TickColumns(bar, 17, 19), (std::set<int>{3, 59, 115, 171, 190}));
    // A frequency of 0 acts like 1, giving one tick for each of the 11 values.
    bar.SetFrequency(0);
    EXPECT_EQ(TickColumns(bar, 17, 19).size(), 11u);
    bar.SetTickStyle(tsManual);
    // The manual style still draws the two end ticks.
    EXPECT_EQ(TickColumns(bar, 17, 19), (std::set<int>{3, 190}));
    bar.SetTickStyle(tsNone);
    EXPECT_TRUE(TickColumns(bar, 17, 19).empty());

    // Top ticks round after adding half the thumb: value 5 stands at 96 on top, 97 below.
    bar.SetTickStyle(tsAuto);
    bar.SetFrequency(5);
    bar.SetTickMarks(tmBoth);
    // The top tick for 5 is 93.5 + 3 = 96.5, which rounds to the even 96. Below, 93.5 becomes 94
    // first and then 97.
    EXPECT_EQ(TickColumns(bar, 0, 2), (std::set<int>{3, 96, 190}));
    EXPECT_EQ(TickColumns(bar, 17, 19), (std::set<int>{3, 97, 190}));
    bar.SetTickMarks(tmTopLeft);
    EXPECT_TRUE(TickColumns(bar, 17, 19).empty());
}

TEST_F(VolumeBar, PositionClampsAndAlwaysNotifies) {
    bar.SetPosition(50);
    EXPECT_EQ(bar.Position(), 10);
    EXPECT_EQ(bar.ThumbX(), 187);
    EXPECT_EQ(changes, 1);
    // An unchanged value notifies as well, so a handler can't take a call to mean that the
    // position moved.
    bar.SetPosition(10);
    EXPECT_EQ(changes, 2);
    bar.SetPosition(-3);
    EXPECT_EQ(bar.Position(), 0);

    // Min and Max pull the position along without a change notification.
    bar.SetPosition(8);
    changes = 0;
    // Clamping 8 to the new Max of 6 puts the thumb at the end of its travel, and it stays there
    // when Min rises to 2, since 6 is still the top of the range.
    bar.SetMax(6);
    EXPECT_EQ(bar.Position(), 6);
    EXPECT_EQ(bar.ThumbX(), 187);
    bar.SetMin(2);
    EXPECT_EQ(bar.Position(), 6);
    EXPECT_EQ(bar.ThumbX(), 187);
    bar.SetPosition(0);
    EXPECT_EQ(bar.Position(), 2);
    bar.SetMin(4);
    EXPECT_EQ(bar.Position(), 4);
    // The single change comes from SetPosition(0); SetMax and both SetMin calls moved or kept the
    // position silently.
    EXPECT_EQ(changes, 1);
}

TEST_F(VolumeBar, EmptyRangeIsSafe) {
    // Min and Max are both 0 now, so there is no span to divide by: the thumb stays at 0 and the
    // one value left has its tick at half the thumb width.
    bar.SetMax(0);
    bar.SetPosition(7);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.ThumbX(), 0);
    EXPECT_EQ(TickColumns(bar, 17, 19), (std::set<int>{3}));
    // With no area there is no buffer at all, so code that reads Buffer() has to expect a null
    // image.
    bar.SetBounds(0, 0, 0, 0);
    bar.PaintNow();
    EXPECT_TRUE(bar.Buffer().isNull());
}

TEST_F(VolumeBar, ColourWritesPaintAtOnceSchemeOnlyInvalidates) {
    bar.SetThumbFaceColor(clRed);
    EXPECT_EQ(bar.ColorScheme(), csCustom);
    // The thumb stands at 0, so this is column 1, the first one inside its outline. The test runs
    // no event loop, so the setter itself must have painted.
    EXPECT_EQ(PixelAt(bar.Buffer(), bar.ThumbX() + 1, 8),
              SkinGradient::At(clRed, bar.ThumbGradColor(), 6, 1));
    bar.SetIndexedColor(5, clBlack);  // names no property: stores nothing
    EXPECT_EQ(bar.IndexedColor(5), 0u);
    EXPECT_EQ(bar.ThumbFaceColor(), clRed);

    // Taken while the thumb is still red. The scheme restores the colour properties at once, but
    // the pixels stay as they were until the next paint.
    const QImage before = bar.Buffer();
    bar.SetColorScheme(csSky);
    EXPECT_EQ(bar.ColorScheme(), csSky);
    EXPECT_EQ(bar.ThumbFaceColor(), 0x00FFD9B3u);
    EXPECT_EQ(bar.Buffer(), before);
}

// Puts the bar in a shown window so that it gets real mouse events. The wait for exposure must
// come before SetPosition: the bar has to have painted for its travel to be known, or the thumb
// would stay at 0 instead of 94. The handler comes last, so changes starts from 0.
class VolumeBarInput : public ::testing::Test {
  protected:
    void SetUp() override {
        bar = new TSkinTrackBar(&host.window);
        bar->SetBounds(2, 28, 193, 20);
        host.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
        bar->SetPosition(5);
        bar->OnChange = [this] { ++changes; };
    }
    ShownHost host;
    TSkinTrackBar* bar = nullptr;
    int changes = 0;
};

TEST_F(VolumeBarInput, DraggingSnapsTheThumbToItsValue) {
    ASSERT_EQ(bar->ThumbX(), 94);
    QTest::mouseMove(bar, QPoint(97, 10));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsOver);
    // Grabs the thumb 3 pixels from its left edge. That offset holds for the whole drag, even
    // after the thumb has snapped away from the pointer: a pointer at 150 asks for 150 - 3 = 147.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(97, 10));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsDown);

    const struct {
        int pointerX, position, thumbX;
    } moves[] = {
        {100, 5, 94},    // 97 -> value 5 -> back to 94
        {150, 8, 150},   // 147 -> 7.86 -> 8
        {-40, 0, 0},     // clamped to the left end
        {400, 10, 187},  // clamped to the travel
    };
    for (const auto& m : moves) {
        const int before = changes;
        QTest::mouseMove(bar, QPoint(m.pointerX, 10));
        EXPECT_EQ(bar->Position(), m.position) << m.pointerX;
        EXPECT_EQ(bar->ThumbX(), m.thumbX) << m.pointerX;
        // Each move notifies exactly once, even the first, which leaves the value at 5.
        EXPECT_EQ(changes, before + 1) << m.pointerX;
        EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsDown);
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(400, 10));
    // The pointer was let go at 400, far off the thumb, so the state skips tsOver.
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsNormal);
}

TEST_F(VolumeBarInput, PressWithoutMoveChangesNothing) {
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(97, 10));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsDown);
    // Down colours at once.
    EXPECT_EQ(PixelAt(bar->Buffer(), 95, 8),
              SkinGradient::At(bar->DownThumbFaceColor(), bar->DownThumbGradColor(), 6, 1));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(97, 10));
    // Released over the thumb, so it goes back to the hover state and not to normal.
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsOver);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(changes, 0);

    // Beside the thumb, and on its outline, a press does nothing.
    for (QPoint p : {QPoint(40, 10), QPoint(94, 10), QPoint(97, 4)}) {
        QTest::mousePress(bar, Qt::RightButton, {}, p);
        EXPECT_NE(bar->ThumbState(), TSkinTrackBar::tsDown);
        QTest::mouseRelease(bar, Qt::RightButton, {}, p);
    }
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(changes, 0);
}

TEST_F(VolumeBarInput, LeavingKeepsADraggedThumbDown) {
    QTest::mouseMove(bar, QPoint(97, 10));
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(97, 10));
    // The bar is only 20 rows high, but the pressed button keeps the moves coming to it. Only the
    // release ends the down state.
    QTest::mouseMove(bar, QPoint(97, 60));  // below the bar, still dragging
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsDown);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(97, 60));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsNormal);
    QTest::mouseMove(bar, QPoint(40, 10));  // over the slide
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsNormal);
    QTest::mouseMove(bar, QPoint(97, 10));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsOver);
    // With no button held, leaving the bar is enough to end the hover state.
    QTest::mouseMove(bar, QPoint(97, 90));
    EXPECT_EQ(bar->ThumbState(), TSkinTrackBar::tsNormal);
}
