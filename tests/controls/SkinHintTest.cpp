/*
 * Checks the hint box on its own and the controller that pops it up over a list box. Three tests
 * activate a hint directly with a text rectangle, then read its geometry or painted pixels. The
 * others share a fixture with a form and a list: they send the list pointer and key events and let
 * the event loop run until the controller's rest delay has passed. A QApplication with a primary
 * screen has to be running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QScreen>
#include <QTest>

#include "THintController.h"
#include "TSkinHint.h"
#include "TSkinListBox.h"

namespace {

QRect Desk() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(SkinHint, BoxIsTwentyWiderAndFourteenTallerThanTheText) {
    TSkinHint hint;
    hint.ActivateHint(QRect(100, 120, 50, 12), "Volume");
    EXPECT_TRUE(hint.isVisible());
    EXPECT_FALSE(hint.isActiveWindow());
    EXPECT_EQ(hint.Caption(), "Volume");
    // The exact position holds only where the box from (100, 120) to (170, 146) fits on the
    // desktop; otherwise the correction tested below would move it.
    EXPECT_EQ(hint.geometry(), QRect(100, 120, 70, 26));
}

// Corrections go by the whole 70 x 26 box, not the 50 x 12 text: at right - 30 the box would end
// at right + 40, so it moves to right - 70.
TEST(SkinHint, StaysOnTheDesktopWithOneCorrectionOnly) {
    const QRect d = Desk();
    const int right = d.x() + d.width();
    const int bottom = d.y() + d.height();
    const struct {
        const char* name;
        QPoint at;
        QPoint expected;
    } cases[] = {
        {"inside", {d.x() + 10, d.y() + 10}, {d.x() + 10, d.y() + 10}},
        {"bottom", {d.x() + 10, bottom - 5}, {d.x() + 10, bottom - 26}},
        // Near the bottom-right corner only the vertical correction is made.
        {"bottom right", {right - 10, bottom - 5}, {right - 10, bottom - 26}},
        {"right", {right - 30, d.y() + 10}, {right - 70, d.y() + 10}},
        {"left", {d.x() - 40, d.y() + 10}, {d.x(), d.y() + 10}},
    };
    TSkinHint hint;
    for (const auto& c : cases) {
        hint.ActivateHint(QRect(c.at, QSize(50, 12)), "x");
        EXPECT_EQ(hint.pos(), c.expected) << c.name;
        EXPECT_EQ(hint.size(), QSize(70, 26)) << c.name;
    }
}

TEST(SkinHint, PaintsFaceFrameAndTextAtSixCentred) {
    TSkinHint hint;
    TColor face = 0xA4CCA4;  // read at every paint
    hint.FaceColor = [&] { return face; };
    const QString text = "Shuffle";
    const QRect measured = TSkinHint::CalcHintRect(text);
    ASSERT_GT(measured.width(), 0);
    ASSERT_GT(measured.height(), 0);
    hint.ActivateHint(QRect(QPoint(50, 50), measured.size()), text);
    hint.Paint();
    const QImage& img = hint.Buffer();
    ASSERT_EQ(img.size(), measured.size() + QSize(20, 14));
    auto at = [&](int x, int y) { return RgbToColor(img.pixel(x, y)); };
    EXPECT_EQ(at(0, 0), clBlack);
    EXPECT_EQ(at(img.width() - 1, img.height() - 1), clBlack);
    EXPECT_EQ(at(2, 2), 0xA4CCA4u);

    // Any pixel that differs from the face counts as text, so the scan has to leave out the black
    // frame.
    int minX = img.width(), minY = img.height(), maxY = -1;
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            if (at(x, y) != face) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxY, 0) << "no text drawn";
    EXPECT_GE(minX, 6);
    EXPECT_LE(minX, 8);
    // For a text 15 pixels high the box is 29, and the integer halves put the top row at 14 - 7 =
    // 7.
    const int textTop = img.height() / 2 - measured.height() / 2;
    EXPECT_GE(minY, textTop);
    EXPECT_LE(maxY, textTop + measured.height());

    face = 0x00FF00;
    hint.Paint();
    EXPECT_EQ(at(2, 2), 0x00FF00u);
}

// The form owns the list and is declared before the controller, so the controller is destroyed
// while the list still exists.
struct HintOverList : ::testing::Test {
    QWidget form;
    TSkinListBox* list = new TSkinListBox(&form);
    THintController controller;
    bool enabled = true;

    void SetUp() override {
        list->SetBounds(10, 10, 137, 99);
        list->SetHint("Track list");
        form.resize(200, 200);
        form.show();
        controller.SetRestDelay(30);
        controller.ShowHintEnabled = [this] { return enabled; };
    }
    void MoveTo(QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, list->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(list, &e);
    }
    void Enter(QPoint p) {
        QEnterEvent e(p, p, list->mapToGlobal(p));
        QApplication::sendEvent(list, &e);
    }
    // Runs the event loop until the window is up or 500 ms have passed. A window already up gives
    // true at once, so the hint must be hidden before a call can prove anything.
    bool Shown() {
        return QTest::qWaitFor([&] { return controller.Window()->isVisible(); }, 500);
    }
};

TEST_F(HintOverList, ShowsAfterARestAndHidesOnLeavePressAndKey) {
    Enter({20, 20});
    MoveTo({20, 30});
    ASSERT_TRUE(Shown());
    TSkinHint* w = controller.Window();
    EXPECT_EQ(w->Caption(), "Track list");
    EXPECT_EQ(w->size(), TSkinHint::CalcHintRect("Track list").size() + QSize(20, 14));
    const QPoint pointer = list->mapToGlobal(QPoint(20, 30));
    EXPECT_EQ(w->x(), pointer.x());
    EXPECT_GT(w->y(), pointer.y());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_FALSE(w->isVisible());

    Enter({20, 20});
    ASSERT_TRUE(Shown());
    QTest::mouseClick(list, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_FALSE(w->isVisible());

    MoveTo({21, 20});
    ASSERT_TRUE(Shown());
    QTest::keyClick(list, Qt::Key_A);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(HintOverList, FollowsTheHintTextAndTheSwitch) {
    // The form sets the list's hint to the row under the pointer as it moves.
    list->OnMouseMove = [this](Qt::KeyboardModifiers, int, int y) {
        list->SetHint(QString("Row at %1").arg(y));
    };
    MoveTo({20, 20});
    ASSERT_TRUE(Shown());
    EXPECT_EQ(controller.Window()->Caption(), "Row at 20");
    MoveTo({20, 40});
    // Over three rest delays: the hint must take the new text and stay up.
    QTest::qWait(100);
    EXPECT_TRUE(controller.Window()->isVisible());
    EXPECT_EQ(controller.Window()->Caption(), "Row at 40");

    // A hint left up would make Shown() true. The list still has a text, so only the switch can
    // hold the window back.
    controller.CancelHint();
    enabled = false;
    MoveTo({20, 50});
    EXPECT_FALSE(Shown());

    enabled = true;
    // A handler still in place would overwrite the empty hint at the next move.
    list->OnMouseMove = nullptr;
    list->SetHint("");
    MoveTo({20, 60});
    EXPECT_FALSE(Shown());
}

}  // namespace
