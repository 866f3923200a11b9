#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "TSkinListBox.h"
#include "TTickTimer.h"

namespace {

struct Press {
    Qt::MouseButton button;
    int x, y;
};

struct ListInput : ::testing::Test {
    TSkinListBox lb;
    std::vector<Press> presses;  // OnMouseDown
    std::vector<int> keys;       // OnKeyDown

    void SetUp() override {
        lb.SetScrollBars(true);
        lb.SetBounds(0, 0, 193, 176);  // 8 slots
        lb.OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            presses.push_back({b, x, y});
        };
        lb.OnKeyDown = [this](int key, Qt::KeyboardModifiers) { keys.push_back(key); };
    }
    void TearDown() override { QApplication::setWheelScrollLines(3); }
    void Fill(int n) {
        QStringList names;
        for (int i = 0; i < n; ++i) names << QString("Track %1").arg(i);
        lb.SetItems(names);
    }
    QPoint Slot(int k) const { return {60, lb.Rows().at(k).Top + 8}; }
    QPoint TopStrip() const { return {60, 5}; }
    QPoint BottomStrip() const { return {60, 170}; }
    void Wheel(int delta) {
        const QPointF p(60, 60);
        QWheelEvent e(p, lb.mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&lb, &e);
    }
    TTickTimer& Repeat() { return *TSkinListBox::RepeatTimer(); }
};

TEST_F(ListInput, LeftClickOnASlotChoosesAndMarksWithoutMouseDown) {
    Fill(3);
    QTest::mouseClick(&lb, Qt::LeftButton, {}, Slot(4));  // an empty slot below the items
    EXPECT_EQ(lb.ItemIndex(), 4);
    EXPECT_TRUE(lb.IsSelected(4));
    EXPECT_TRUE(presses.empty());

    QTest::mouseClick(&lb, Qt::LeftButton, {}, Slot(1));
    EXPECT_EQ(lb.ItemIndex(), 1);
    EXPECT_TRUE(lb.IsSelected(1));
    EXPECT_FALSE(lb.IsSelected(4));
    EXPECT_TRUE(presses.empty());
}

TEST_F(ListInput, OtherPressesChangeNothingAndRaiseMouseDown) {
    Fill(3);
    lb.SetItemIndex(0);
    const QPoint gap(60, lb.Rows()[1].Top - 1);
    QTest::mouseClick(&lb, Qt::RightButton, {}, Slot(1));
    QTest::mouseClick(&lb, Qt::LeftButton, {}, gap);
    QTest::mouseClick(&lb, Qt::LeftButton, {}, QPoint(1, Slot(2).y()));  // left of the slots
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(presses[0].button, Qt::RightButton);
    EXPECT_EQ(presses[0].y, Slot(1).y());
    EXPECT_EQ(presses[1].button, Qt::LeftButton);
    EXPECT_EQ(lb.ItemIndex(), 0);
    EXPECT_TRUE(lb.IsSelected(0));
    EXPECT_FALSE(lb.IsSelected(1));

    // An empty list: a left press on a slot is an ordinary press.
    lb.Items().Clear();
    QTest::mouseClick(&lb, Qt::LeftButton, {}, Slot(0));
    EXPECT_EQ(presses.size(), 4u);
    EXPECT_EQ(lb.ItemIndex(), 0);
}

TEST_F(ListInput, RightPressOnAStripScrollsAndRepeatsUntilRelease) {
    Fill(20);
    QTest::mousePress(&lb, Qt::RightButton, {}, BottomStrip());
    EXPECT_EQ(lb.TopIndex(), 1);
    EXPECT_TRUE(Repeat().Enabled());
    EXPECT_EQ(Repeat().Interval(), 400u);
    EXPECT_EQ(presses.size(), 1u);  // strip presses still reach the form
    lb.RepeatStep();
    EXPECT_EQ(lb.TopIndex(), 2);
    EXPECT_EQ(Repeat().Interval(), 75u);
    QTest::mouseRelease(&lb, Qt::RightButton, {}, BottomStrip());
    EXPECT_FALSE(Repeat().Enabled());
    EXPECT_EQ(Repeat().Interval(), 400u);
    QTest::qWait(500);
    EXPECT_EQ(lb.TopIndex(), 2);
}

TEST_F(ListInput, HoldingTheBottomArrowScrollsToTheEnd) {
    Fill(20);
    QTest::mousePress(&lb, Qt::LeftButton, {}, BottomStrip());
    EXPECT_EQ(lb.TopIndex(), 1);
    // Ticks arrive from the event loop: 400 ms, then every 75 ms, until the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Repeat().Enabled(); }, 5000));
    EXPECT_EQ(lb.TopIndex(), 12);
    EXPECT_EQ(Repeat().Interval(), 75u);
    QTest::mouseRelease(&lb, Qt::LeftButton, {}, QPoint(60, 400));  // off the strip, too
    EXPECT_EQ(Repeat().Interval(), 400u);
    EXPECT_EQ(lb.TopIndex(), 12);
    EXPECT_EQ(lb.ItemIndex(), -1);

    // The top arrow scrolls up one row at the press; a step at the top stops it.
    QTest::mousePress(&lb, Qt::LeftButton, {}, TopStrip());
    EXPECT_EQ(lb.TopIndex(), 11);
    for (int i = 0; i < 11; ++i) lb.RepeatStep();
    EXPECT_EQ(lb.TopIndex(), 0);
    EXPECT_TRUE(Repeat().Enabled());
    lb.RepeatStep();
    EXPECT_FALSE(Repeat().Enabled());
    EXPECT_EQ(lb.TopIndex(), 0);
    QTest::mouseRelease(&lb, Qt::LeftButton, {}, TopStrip());

    // Without strips, the strip areas are ordinary presses.
    lb.SetScrollBars(false);
    QTest::mouseClick(&lb, Qt::LeftButton, {}, QPoint(60, lb.height() - 2));
    EXPECT_FALSE(Repeat().Enabled());
    EXPECT_EQ(lb.TopIndex(), 0);
}

TEST_F(ListInput, WheelScrollsBySystemLinesPerNotch) {
    QApplication::setWheelScrollLines(3);
    Fill(10);
    Wheel(-120);
    EXPECT_EQ(lb.TopIndex(), 2);  // 10 < 0 + 8 + 3: stops at the last full view
    Wheel(-120);
    EXPECT_EQ(lb.TopIndex(), 2);
    Wheel(120);
    EXPECT_EQ(lb.TopIndex(), 0);

    Fill(40);
    Wheel(-240);  // a fast turn: two notches
    EXPECT_EQ(lb.TopIndex(), 6);
    for (int i = 0; i < 4; ++i) Wheel(-30);  // a fine wheel: one notch in quarters
    EXPECT_EQ(lb.TopIndex(), 9);
    Wheel(-60);
    Wheel(60);  // half notches that cancel scroll nothing
    EXPECT_EQ(lb.TopIndex(), 9);

    QApplication::setWheelScrollLines(5);
    Wheel(-120);
    EXPECT_EQ(lb.TopIndex(), 14);
    Wheel(120);
    Wheel(120);
    Wheel(120);
    EXPECT_EQ(lb.TopIndex(), 0);

    lb.SetScrollBars(false);  // the wheel works without strips
    QApplication::setWheelScrollLines(3);
    Wheel(-120);
    EXPECT_EQ(lb.TopIndex(), 3);
}

TEST_F(ListInput, ScrollKeysMoveOnlyTheView) {
    Fill(5);
    QTest::keyClick(&lb, Qt::Key_PageDown);  // fewer items than slots
    EXPECT_EQ(lb.TopIndex(), 0);

    Fill(20);
    lb.SetItemIndex(2);
    const struct {
        Qt::Key key;
        int top;
    } steps[] = {{Qt::Key_PageDown, 8}, {Qt::Key_PageDown, 12}, {Qt::Key_Down, 12},
                 {Qt::Key_PageUp, 4},   {Qt::Key_Up, 3},        {Qt::Key_Down, 4},
                 {Qt::Key_PageUp, 0},   {Qt::Key_Up, 0}};
    for (const auto& s : steps) {
        QTest::keyClick(&lb, s.key);
        EXPECT_EQ(lb.TopIndex(), s.top) << s.key;
    }
    EXPECT_EQ(lb.ItemIndex(), 2);
    EXPECT_TRUE(lb.IsSelected(2));
    EXPECT_TRUE(keys.empty());

    QTest::keyClick(&lb, Qt::Key_Return);
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_Return});
}

TEST_F(ListInput, DoubleClickTogglesAMultiSelectMarkTwice) {
    Fill(5);
    lb.SetMultiSelect(true);
    int doubleClicks = 0;
    lb.OnDblClick = [&] {
        ++doubleClicks;
        EXPECT_EQ(lb.ItemIndex(), 3);  // the first press chose the row
    };
    // Through the window system, as a real double click arrives.
    lb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lb));
    QTest::mouseDClick(lb.windowHandle(), Qt::LeftButton, {}, Slot(3));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(lb.IsSelected(3));
    EXPECT_EQ(lb.ItemIndex(), 3);
}

TEST(SkinListBoxRepeat, TimerIsSharedAndOutlivesNoListBox) {
    ASSERT_EQ(TSkinListBox::RepeatTimer(), nullptr);
    {
        TSkinListBox first;
        TTickTimer* timer = TSkinListBox::RepeatTimer();
        ASSERT_NE(timer, nullptr);
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(timer->Interval(), 400u);
        {
            auto second = std::make_unique<TSkinListBox>();
            EXPECT_EQ(TSkinListBox::RepeatTimer(), timer);
            second->SetScrollBars(true);
            QTest::mousePress(second.get(), Qt::LeftButton, {}, QPoint(60, 5));
            EXPECT_TRUE(timer->Enabled());
        }
        // The list box that drove it is gone: the timer is stopped, still there for first.
        EXPECT_EQ(TSkinListBox::RepeatTimer(), timer);
        EXPECT_FALSE(timer->Enabled());
        QTest::qWait(450);
    }
    EXPECT_EQ(TSkinListBox::RepeatTimer(), nullptr);
}

}  // namespace
