#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include "TSkinListBox.h"
#include "TTickTimer.h"

namespace {

constexpr TColor kStrip = 0x00336699;

QStringList Names(int n) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << QString("Track %1").arg(i);
    return list;
}

// The main window's list: 193 x 176 with the arrow strips, 8 slots of 17 pixels.
struct MainList : ::testing::Test {
    TSkinListBox lb;
    void SetUp() override {
        lb.SetScrollBars(true);
        lb.SetBounds(0, 0, 193, 176);
        lb.SetColor(kStrip);
    }
    void Fill(int n) {
        QStringList names = Names(n);
        lb.SetItems(names);
    }
    TColor At(int x, int y) {
        lb.Paint();
        return RgbToColor(lb.Buffer().pixel(x, y));
    }
    int SlotY(int slot) const { return lb.Rows().at(slot).Top + 5; }
};

TEST_F(MainList, LayoutOfSlotsAndStrips) {
    ASSERT_EQ(lb.height(), 176);
    ASSERT_EQ(lb.VisibleRows(), 8);
    const int tops[] = {13, 32, 51, 70, 89, 108, 127, 146};
    ASSERT_EQ(lb.Rows().size(), 8u);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(lb.Rows()[k], (TRect{3, tops[k], 190, tops[k] + 17})) << "slot " << k;

    // Strips: rows 0-10 and 165-175, filled with Color inside a ColorBorder frame.
    EXPECT_EQ(At(20, 0), lb.ColorBorder());
    EXPECT_EQ(At(20, 5), kStrip);
    EXPECT_EQ(At(20, 10), lb.ColorBorder());
    EXPECT_EQ(At(20, 11), lb.ColorItemsRect());
    EXPECT_EQ(At(20, 164), lb.ColorItemsRect());
    EXPECT_EQ(At(20, 165), lb.ColorBorder());
    EXPECT_EQ(At(20, 170), kStrip);
    EXPECT_EQ(At(20, 175), lb.ColorBorder());
    EXPECT_EQ(At(0, 80), lb.ColorBorder());
    EXPECT_EQ(At(192, 80), lb.ColorBorder());
}

TEST_F(MainList, ArrowsAreLiveOnlyWhereTheViewCanMove) {
    lb.SetColorArrow(clRed);
    Fill(20);
    // Top of the list: the up arrow is engraved (grey over a white copy shifted by 1, 1).
    EXPECT_EQ(At(96, 4), clGray);
    EXPECT_EQ(At(94, 6), clGray);
    EXPECT_EQ(At(98, 6), clGray);
    EXPECT_EQ(At(96, 7), clWhite);
    // Items below the view: the down arrow is live.
    EXPECT_EQ(At(94, 169), clRed);
    EXPECT_EQ(At(98, 169), clRed);
    EXPECT_EQ(At(96, 171), clRed);
    EXPECT_EQ(At(97, 172), kStrip);

    QTest::keyClick(&lb, Qt::Key_Down);  // TopIndex 1: both arrows live
    EXPECT_EQ(At(96, 4), clRed);
    EXPECT_EQ(At(96, 7), kStrip);
    EXPECT_EQ(At(96, 171), clRed);

    for (int i = 0; i < 20; ++i) QTest::keyClick(&lb, Qt::Key_Down);
    ASSERT_EQ(lb.TopIndex(), 12);  // the last item sits in the last slot
    EXPECT_EQ(At(96, 4), clRed);
    EXPECT_EQ(At(96, 171), clGray);
    EXPECT_EQ(At(97, 172), clWhite);

    lb.setEnabled(false);
    EXPECT_EQ(At(96, 4), clGray);
    EXPECT_EQ(At(96, 171), clGray);
}

TEST(SkinListBoxLayout, HeightSnapsToWholeRows) {
    TSkinListBox lb;  // 137 x 99 without strips: 5 rows exactly
    EXPECT_EQ(lb.width(), 137);
    EXPECT_EQ(lb.height(), 99);
    EXPECT_EQ(lb.VisibleRows(), 5);
    EXPECT_EQ(lb.Rows().front().Top, 3);

    lb.SetScrollBars(true);  // the strips add 20 pixels
    EXPECT_EQ(lb.height(), 119);
    EXPECT_EQ(lb.VisibleRows(), 5);
    EXPECT_EQ(lb.Rows().front().Top, 13);

    lb.SetBounds(0, 0, 193, 180);  // 180 - 24 = 8 rows and 4 pixels over
    EXPECT_EQ(lb.height(), 176);
    EXPECT_EQ(lb.VisibleRows(), 8);

    lb.SetItemHeight(10);  // keeps the 8 rows
    EXPECT_EQ(lb.height(), 8 * 12 + 24);
    EXPECT_EQ(lb.VisibleRows(), 8);
    lb.SetItemHeight(0);
    EXPECT_EQ(lb.ItemHeight(), 1);

    lb.SetScrollBars(false);
    EXPECT_EQ(lb.height(), 8 * 3 + 4);

    lb.SetBounds(0, 0, 193, 2);  // too small for one row: none, never a negative count
    EXPECT_EQ(lb.VisibleRows(), 0);
    EXPECT_EQ(lb.height(), 4);
    EXPECT_TRUE(lb.Rows().empty());

    // A shown list snaps on an ordinary resize too.
    TSkinListBox shown;
    shown.show();
    shown.resize(150, 70);
    QApplication::processEvents();
    EXPECT_EQ(shown.height(), 3 * 19 + 4);
    EXPECT_EQ(shown.VisibleRows(), 3);
}

TEST_F(MainList, AssigningItemsTrimsTheSourceToo) {
    QStringList source{"  \tPadded\r\n", QString(300, 'x'), QString(254, 'y') + "  z", " \x01 "};
    for (int i = 0; i < 300; ++i) source << QString(" row %1 ").arg(i);  // no 256 cap
    lb.SetItems(source);
    ASSERT_EQ(lb.Items().Count(), 304);
    EXPECT_EQ(source[0], "Padded");
    EXPECT_EQ(source[1], QString(255, 'x'));
    EXPECT_EQ(source[2], QString(254, 'y'));  // cut first, then trimmed
    EXPECT_EQ(source[3], "");
    EXPECT_EQ(source[303], "row 299");
    EXPECT_EQ(lb.Items().StringList(), source);
}

TEST_F(MainList, ItemsChangesClearMarksButKeepTheView) {
    Fill(20);
    lb.SetItemIndex(15);
    ASSERT_EQ(lb.TopIndex(), 8);
    ASSERT_TRUE(lb.IsSelected(15));

    lb.Items().Add("one more");
    EXPECT_FALSE(lb.IsSelected(15));
    EXPECT_EQ(lb.ItemIndex(), 15);
    EXPECT_EQ(lb.TopIndex(), 8);

    // After deletions the view can start past the last item and shows empty slots.
    lb.SelectItem(15, true);
    while (lb.Items().Count() > 5) lb.Items().Delete(lb.Items().Count() - 1);
    EXPECT_FALSE(lb.IsSelected(15));
    EXPECT_EQ(lb.TopIndex(), 8);
    EXPECT_EQ(lb.ItemIndex(), 15);
    int drawn = 0;
    lb.OnDrawItem = [&](TSkinListBox*, Canvas&, int, const TRect&, bool) { ++drawn; };
    lb.Paint();
    EXPECT_EQ(drawn, 0);

    // A disabled list keeps its marks through changes.
    lb.SelectItem(2, true);
    lb.setEnabled(false);
    lb.Items().Add("x");
    EXPECT_TRUE(lb.IsSelected(2));
}

TEST_F(MainList, ItemAtPosHitsSlotsOnly) {
    EXPECT_EQ(lb.ItemAtPos({50, SlotY(0)}), -1);  // empty list
    Fill(3);
    EXPECT_EQ(lb.ItemAtPos({50, 13}), 0);
    EXPECT_EQ(lb.ItemAtPos({50, 29}), 0);
    EXPECT_EQ(lb.ItemAtPos({50, 30}), -1);  // the 2-pixel gap
    EXPECT_EQ(lb.ItemAtPos({50, 31}), -1);
    EXPECT_EQ(lb.ItemAtPos({50, 32}), 1);
    EXPECT_EQ(lb.ItemAtPos({2, 40}), -1);        // left of the slots
    EXPECT_EQ(lb.ItemAtPos({190, 40}), -1);      // right edge is exclusive
    EXPECT_EQ(lb.ItemAtPos({50, 5}), -1);        // on the strip
    EXPECT_EQ(lb.ItemAtPos({50, SlotY(6)}), 6);  // empty slot: past the last item
}

TEST_F(MainList, SetItemIndexAndSelectItemRules) {
    Fill(20);
    lb.SetItemIndex(3);
    ASSERT_EQ(lb.ItemIndex(), 3);
    for (int bad : {-1, 20, 3}) {
        lb.SelectItem(7, true);  // a different mark, to see that nothing is touched
        lb.SetItemIndex(bad);
        EXPECT_EQ(lb.ItemIndex(), 3) << bad;
        EXPECT_TRUE(lb.IsSelected(7)) << bad;
        EXPECT_EQ(lb.TopIndex(), 0) << bad;
    }

    lb.SetItemIndex(19);  // scrolls down so 19 is in the last slot, marks only it
    EXPECT_EQ(lb.TopIndex(), 12);
    EXPECT_TRUE(lb.IsSelected(19));
    EXPECT_FALSE(lb.IsSelected(7));
    lb.SetItemIndex(4);  // scrolls up so 4 is in the first slot
    EXPECT_EQ(lb.TopIndex(), 4);

    // SelectItem scrolls, does not choose, and is not checked against the count.
    lb.SelectItem(30, true);
    EXPECT_EQ(lb.TopIndex(), 23);
    EXPECT_EQ(lb.ItemIndex(), 4);
    EXPECT_TRUE(lb.IsSelected(30));
    EXPECT_FALSE(lb.IsSelected(4));
    lb.SelectItem(5, false);
    EXPECT_FALSE(lb.IsSelected(30));
    EXPECT_EQ(lb.TopIndex(), 5);

    lb.SetMultiSelect(true);
    EXPECT_EQ(lb.ItemIndex(), 0);
    lb.SelectItem(2, true);
    lb.SelectItem(3, true);
    lb.SelectItem(2, false);
    EXPECT_FALSE(lb.IsSelected(2));
    EXPECT_TRUE(lb.IsSelected(3));
    lb.SetItemIndex(3);  // toggles the mark off
    EXPECT_FALSE(lb.IsSelected(3));
    lb.SetItemIndex(6);
    EXPECT_TRUE(lb.IsSelected(6));
}

TEST_F(MainList, PaintsVisibleRowsWithHookAndMarks) {
    Fill(300);
    lb.SetColorItemsSelect(0x00123456);
    lb.SetItemIndex(290);  // rows past 255 are marked and painted like any other
    std::vector<std::pair<int, bool>> calls;
    lb.OnDrawItem = [&](TSkinListBox* sender, Canvas& canvas, int index, const TRect& r,
                        bool selected) {
        EXPECT_EQ(sender, &lb);
        EXPECT_EQ(r, lb.Rows().at(index - lb.TopIndex()));
        calls.emplace_back(index, selected);
        canvas.FillRect(r, clRed);  // the mark fill is drawn over the hook's drawing
    };
    lb.Paint();
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls.front().first, 283);
    EXPECT_EQ(calls.back(), std::make_pair(290, true));
    EXPECT_FALSE(calls.front().second);

    const TRect marked = lb.Rows()[7];
    const QImage& img = lb.Buffer();
    EXPECT_EQ(RgbToColor(img.pixel(marked.Left, marked.Top)), lb.ColorBorder());
    EXPECT_EQ(RgbToColor(img.pixel(marked.Right - 2, marked.Bottom - 2)), 0x00123456u);
    EXPECT_EQ(RgbToColor(img.pixel(marked.Right - 2, lb.Rows()[0].Top + 1)), clRed);
    // The gap between slots keeps the background.
    EXPECT_EQ(RgbToColor(img.pixel(50, marked.Top - 1)), lb.ColorItemsRect());

    // Every row's text is drawn: some pixel of the row differs from its fill.
    auto inked = [&](const TRect& r, TColor fill) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left + 1; x < r.Left + 40; ++x)
                if (RgbToColor(img.pixel(x, y)) != fill) return true;
        return false;
    };
    EXPECT_TRUE(inked(lb.Rows()[0], clRed));
    lb.OnDrawItem = nullptr;
    lb.Paint();
    EXPECT_TRUE(inked(lb.Rows()[3], lb.ColorItemsRect()));
}

TEST_F(MainList, IndexedColors) {
    const TColor values[] = {0x010101, 0x020202, 0x030303, 0x040404};
    for (int code = 0; code < 4; ++code) lb.SetIndexedColor(code, values[code]);
    lb.SetIndexedColor(4, 0x050505);
    lb.SetIndexedColor(-1, 0x050505);
    EXPECT_EQ(lb.ColorArrow(), values[0]);
    EXPECT_EQ(lb.ColorBorder(), values[1]);
    EXPECT_EQ(lb.ColorItemsRect(), values[2]);
    EXPECT_EQ(lb.ColorItemsSelect(), values[3]);

    // Until it is set, Color follows the parent's background.
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    parent.setPalette(pal);
    TSkinListBox child(&parent);
    EXPECT_EQ(child.Color(), RGBColor(0x12, 0x34, 0x56));
}

TEST(SkinListBoxScale, HundredThousandRows) {
    TSkinListBox lb;
    lb.SetScrollBars(true);
    lb.SetBounds(0, 0, 193, 176);
    QStringList names = Names(100000);
    lb.SetItems(names);
    lb.SetItemIndex(99999);
    EXPECT_EQ(lb.ItemIndex(), 99999);
    EXPECT_EQ(lb.TopIndex(), 99992);
    EXPECT_TRUE(lb.IsSelected(99999));
    std::vector<int> drawn;
    lb.OnDrawItem = [&](TSkinListBox*, Canvas&, int i, const TRect&, bool selected) {
        drawn.push_back(i);
        EXPECT_EQ(selected, i == 99999);
    };
    lb.Paint();
    EXPECT_EQ(drawn, (std::vector<int>{99992, 99993, 99994, 99995, 99996, 99997, 99998, 99999}));

    QTest::keyClick(&lb, Qt::Key_Down);  // already at the end
    EXPECT_EQ(lb.TopIndex(), 99992);
    for (int i = 0; i < 3; ++i) QTest::keyClick(&lb, Qt::Key_PageUp);
    EXPECT_EQ(lb.TopIndex(), 99968);
    lb.SetItemIndex(0);
    EXPECT_EQ(lb.TopIndex(), 0);
}

}  // namespace

namespace {

TEST(Strings, EveryChangeNotifiesOnceAndBatchesNotifyAtTheEnd) {
    TStrings s;
    int changes = 0;
    s.OnChange = [&] { ++changes; };
    s.Clear();  // nothing to clear: no change
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(s.Add("b"), 0);
    s.Insert(0, "a");
    s.Set(1, "c");
    s.Assign(QStringList{"a", "c", "d"});
    s.Delete(2);
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(s.StringList(), (QStringList{"a", "c"}));
    EXPECT_EQ(s.IndexOf("c"), 1);

    s.BeginUpdate();
    s.BeginUpdate();
    for (int i = 0; i < 1000; ++i) s.Add("x");
    s.EndUpdate();
    EXPECT_EQ(changes, 5);
    s.EndUpdate();
    EXPECT_EQ(changes, 6);
    s.BeginUpdate();
    s.EndUpdate();  // nothing changed inside
    EXPECT_EQ(changes, 6);
    s.Clear();
    EXPECT_EQ(changes, 7);
    EXPECT_EQ(s.Count(), 0);
}

}  // namespace
