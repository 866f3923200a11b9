// The skinned controls to assistive technology and the keyboard: roles, names, values,
// rows and actions through Qt's accessibility interfaces (the announcements need a
// platform accessibility bridge, which the offscreen platform lacks: the end-to-end test
// hears them), the keys of a focused control, and a focus frame that shows only with the focus.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <vector>

#include "ControlTestUtil.h"
#include "FocusFrame.h"
#include "Glyphs.h"
#include "SkinAccessibility.h"
#include "TAccessibleLabel.h"
#include "TSkinButton.h"
#include "TSkinHint.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"

namespace {
// Controls are created as children of the host window, which stays hidden until Focus shows it.
// Tests that merely query an interface therefore run without a visible window, while those that
// send keys or compare focus frames call Focus first.
class SkinAccessibilityTest : public ::testing::Test {
  protected:
    // This runs before each test, so the installation must tolerate being repeated within one
    // process.
    void SetUp() override { InstallSkinAccessibility(); }
    // Qt keeps the interface in its own cache and owns it, so callers must not delete it. It may
    // be null for an object that no factory handles.
    static QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }
    // Shows the host and gives w the keyboard focus as Tab would.
    void Focus(QWidget* w) {
        // The order matters: a widget reports hasFocus() only while its window is active, and a
        // window can become active only after it is shown. The Tab reason matters too, because a
        // control focused by a click draws no frame. A failed assertion here ends this helper but
        // not the calling test.
        host.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
        host.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        w->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(w->hasFocus());
    }
    // Hands the focus to the window itself, so the window stays active and the control alone loses
    // it. Renders made before and after then differ by the focus and not by window activation.
    void Unfocus() {
        host.window.setFocusPolicy(Qt::StrongFocus);
        host.window.setFocus(Qt::OtherFocusReason);
    }
    // A new QImage holds undefined pixels, but render() with its default flags also paints the
    // widget's background. The format has no alpha, so pixels can be compared directly.
    static QImage Render(QWidget* w) {
        QImage img(w->size(), QImage::Format_RGB32);
        w->render(&img);
        return img;
    }
    // The pixels where two renders differ.
    static std::vector<QPoint> Changed(const QImage& a, const QImage& b) {
        // The bounds come from the first image alone, so both must have the same size.
        std::vector<QPoint> out;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) out.emplace_back(x, y);
        return out;
    }
    // Every pixel of the outline (l, t)-(r, b) and nothing else changed, to one colour that
    // stands out from what the unfocused render had there.
    static void ExpectFrame(const QImage& unfocused, const QImage& focused, QRect outline) {
        // Three conditions make a frame: no pixel changed off the outline, at least one changed on
        // it, and at least nine in ten outline pixels contrast enough with what was there before.
        int onRing = 0;
        for (const QPoint& p : Changed(unfocused, focused)) {
            // QRect's right() and bottom() are the last column and row inside the rectangle, so
            // the outline passes through the very points it was built from.
            const bool ring =
                outline.contains(p) && (p.x() == outline.left() || p.x() == outline.right() ||
                                        p.y() == outline.top() || p.y() == outline.bottom());
            EXPECT_TRUE(ring) << "changed off the frame at " << p.x() << "," << p.y();
            onRing += ring;
        }
        EXPECT_GT(onRing, 0) << "no frame drawn";
        // The frame stands out from nearly every pixel it covers (a caption may cross it).
        int ringPixels = 0, standingOut = 0;
        for (int y = outline.top(); y <= outline.bottom(); ++y)
            for (int x = outline.left(); x <= outline.right(); ++x) {
                // Skips the interior. Each pixel is visited once, so a corner is not counted for
                // two sides.
                if (x != outline.left() && x != outline.right() && y != outline.top() &&
                    y != outline.bottom())
                    continue;
                ++ringPixels;
                // Both colours come from the same spot, with and without the focus. A pixel the
                // frame left alone has a ratio of 1, the lowest there is.
                standingOut += ContrastRatio(PixelAt(focused, x, y), PixelAt(unfocused, x, y)) >=
                               kFocusFrameContrast;
            }
        // Whole numbers avoid rounding. The button's outline from (3, 3) to (31, 16) is 29 by 14
        // and has 2 * 29 + 2 * 14 - 4 = 82 pixels, so 74 of them must stand out: 740 reaches 738,
        // while 730 would not.
        EXPECT_GE(standingOut * 10, ringPixels * 9) << standingOut << " of " << ringPixels;
    }

    // As a fixture member the host outlives the controls that tests create on the stack. Those
    // leave their parent as they are destroyed, so the window does not delete them a second time.
    ShownHost host;
};

TEST_F(SkinAccessibilityTest, ButtonNamesFollowGlyphCaptionOrAccessibleName) {
    struct Case {
        QString caption;
        QString accessibleName;
        const char* expected;
    };
    // Three sources in rising priority of use: a glyph is read as a word, an ordinary caption
    // loses its "&" markers while "&&" stays as one "&", and a non-empty accessible name replaces
    // the caption. So "Salt && &Pepper" reads "Salt & Pepper", and "Add" reads "Add tracks".
    const Case cases[] = {
        {GlyphCaption(kGlyphPlay), {}, "Play"},
        {GlyphCaption(kGlyphPause), {}, "Pause"},
        {GlyphCaption(kGlyphStop), {}, "Stop"},
        {GlyphCaption(kGlyphPrevious), {}, "Previous"},
        {GlyphCaption(kGlyphRewind), {}, "Rewind"},
        {GlyphCaption(kGlyphFastForward), {}, "Fast forward"},
        {GlyphCaption(kGlyphNext), {}, "Next"},
        {GlyphCaption(kGlyphMinimize), {}, "Minimise"},
        {"&E&xit", {}, "Exit"},
        {"Salt && &Pepper", {}, "Salt & Pepper"},
        {"Add", "Add tracks", "Add tracks"},
    };
    for (const Case& c : cases) {
        TSkinButton b(&host.window);
        b.SetCaption(c.caption);
        b.setAccessibleName(c.accessibleName);
        b.SetHint("What it does.");
        QAccessibleInterface* a = Of(&b);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.expected)) << c.expected;
        EXPECT_EQ(a->text(QAccessible::Description), "What it does.");
        EXPECT_TRUE(a->state().focusable);
    }
}

TEST_F(SkinAccessibilityTest, ButtonPressActionClicksAfterTheRequestAndNameFollowsCaption) {
    TSkinButton b(&host.window);
    b.SetCaption(GlyphCaption(kGlyphPlay));
    int clicks = 0;
    // The handler swaps the caption as a play button would, so the last check shows that the name
    // is worked out from the current caption and not stored.
    b.OnClick = [&] {
        ++clicks;
        b.SetCaption(GlyphCaption(kGlyphPause));
    };
    QAccessibleActionInterface* action = Of(&b)->actionInterface();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The action only queues the press, so the requester gets its answer before OnClick runs. A
    // handler that blocks, for instance in a modal dialog, then cannot hold up the request.
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 0) << "the press waits for the event loop";
    // Lets the event loop deliver the queued press.
    QTest::qWait(0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(Of(&b)->text(QAccessible::Name), "Pause");
}

TEST_F(SkinAccessibilityTest, SpaceAndReturnPressTheFocusedButtonOnceEach) {
    TSkinButton b(&host.window);
    int clicks = 0;
    b.OnClick = [&] { ++clicks; };
    Focus(&b);
    QTest::keyClick(&b, Qt::Key_Space);
    QTest::keyClick(&b, Qt::Key_Return);
    // The keypad's Enter arrives with KeypadModifier set. The button must accept that modifier
    // while ignoring Ctrl, as the Ctrl+Space below checks.
    QTest::keyClick(&b, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks, 3);
    // A held key repeats; the button is pressed once.
    QTest::keyPress(&b, Qt::Key_Space);
    // The last argument marks the event as auto-repeat. Press, repeat and release together add one
    // click, from 3 to 4.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(&b, &repeat);
    QTest::keyRelease(&b, Qt::Key_Space);
    EXPECT_EQ(clicks, 4);
    QTest::keyClick(&b, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(&b, Qt::Key_A);
    EXPECT_EQ(clicks, 4);
}

TEST_F(SkinAccessibilityTest, TrackBarIsASliderWithSettableClampedValue) {
    TSkinTrackBar bar(&host.window);
    bar.SetMax(10);
    bar.setAccessibleName("Volume");
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    QAccessibleInterface* a = Of(&bar);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Volume");
    QAccessibleValueInterface* v = a->valueInterface();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->minimumValue().toInt(), 0);
    EXPECT_EQ(v->maximumValue().toInt(), 10);
    v->setCurrentValue(4);
    EXPECT_EQ(bar.Position(), 4);
    EXPECT_EQ(v->currentValue().toInt(), 4);
    EXPECT_EQ(changes, 1);
    // 1e12 does not fit an int, and converting such a double is undefined, so the value has to be
    // limited to the range before it is converted. It ends at the maximum, 10.
    v->setCurrentValue(1e12);
    EXPECT_EQ(bar.Position(), 10);
    v->setCurrentValue(-3);
    EXPECT_EQ(bar.Position(), 0);
    // One change each for the moves to 4, to 10 and to 0.
    EXPECT_EQ(changes, 3);
    // The effect is checked without running the event loop: unlike the button's press, this action
    // works at once. It moves the thumb by one, from 0 to 1.
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(bar.Position(), 1);
}

TEST_F(SkinAccessibilityTest, TrackBarKeysMoveTheFocusedThumb) {
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // Arrows move by 1 and the page keys by 2, with Page Up going towards the minimum. A step past
    // an end stops there: 1 minus 2 gives 0, and 9 plus 2 gives 10.
    const Case cases[] = {
        {5, Qt::Key_Left, 4},    {5, Qt::Key_Right, 6},     {0, Qt::Key_Left, 0},
        {10, Qt::Key_Right, 10}, {5, Qt::Key_PageUp, 3},    {5, Qt::Key_PageDown, 7},
        {1, Qt::Key_PageUp, 0},  {9, Qt::Key_PageDown, 10}, {5, Qt::Key_Home, 0},
        {5, Qt::Key_End, 10},
    };
    TSkinTrackBar bar(&host.window);
    bar.SetBounds(0, 0, 193, 20);
    bar.SetMax(10);
    Focus(&bar);
    for (const Case& c : cases) {
        // Sets the start anew for each case, so one wrong move does not spoil the next.
        bar.SetPosition(c.from);
        QTest::keyClick(&bar, c.key);
        EXPECT_EQ(bar.Position(), c.to) << c.from << " key " << c.key;
    }
}

TEST_F(SkinAccessibilityTest, ProgressBarReadsItsPositionAsValue) {
    TSkinProgressBar bar(&host.window);
    bar.setAccessibleName("Position");
    bar.SetMax(200);
    bar.SetPosition(42);
    QAccessibleInterface* a = Of(&bar);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    EXPECT_EQ(a->text(QAccessible::Name), "Position");
    // The value is the position itself on a scale up to 200, not a percentage, which would be 21
    // here.
    EXPECT_EQ(a->valueInterface()->currentValue().toInt(), 42);
    EXPECT_EQ(a->valueInterface()->maximumValue().toInt(), 200);
    a->valueInterface()->setCurrentValue(10);  // read only
    EXPECT_EQ(bar.Position(), 42);
}

// Adds a list of 20 rows, of which 0 to 7 are in view at first. The furthest it can scroll is
// therefore a top row of 20 - 8 = 12.
class ListAccessibilityTest : public SkinAccessibilityTest {
  protected:
    void SetUp() override {
        SkinAccessibilityTest::SetUp();
        // The host window is the parent and deletes the list, so the fixture keeps a plain pointer
        // and never frees it.
        list = new TSkinListBox(&host.window);
        list->SetScrollBars(true);
        list->SetBounds(2, 2, 193, 176);  // 8 rows in view
        for (int i = 0; i < 20; ++i) list->Items().Add(QString("track %1").arg(i));
    }
    QString Name(int row) { return Of(list)->child(row)->text(QAccessible::Name); }
    TSkinListBox* list = nullptr;
};

TEST_F(ListAccessibilityTest, RowsAreChildrenByTextWithChosenRowSelected) {
    list->ItemDescription = [](int i) { return i == 3 ? QString("Playing") : QString(); };
    list->SetItemIndex(2);
    QAccessibleInterface* a = Of(list);
    EXPECT_EQ(a->role(), QAccessible::List);
    ASSERT_EQ(a->childCount(), 20);
    EXPECT_EQ(Name(0), "track 0");
    EXPECT_EQ(Name(19), "track 19");
    // Valid rows are 0 to 19; the first index past them gives null and no empty row.
    EXPECT_EQ(a->child(20), nullptr);
    QAccessibleInterface* row2 = a->child(2);
    EXPECT_EQ(row2->role(), QAccessible::ListItem);
    // Assistive technology may hold on to a row and compare pointers, so asking twice must give
    // the same object.
    EXPECT_EQ(row2, a->child(2)) << "one interface per row";
    EXPECT_EQ(a->indexOfChild(row2), 2);
    EXPECT_EQ(row2->parent(), a);
    EXPECT_TRUE(row2->state().selected);
    EXPECT_FALSE(a->child(3)->state().selected);
    EXPECT_EQ(a->child(3)->text(QAccessible::Description), "Playing");
    EXPECT_TRUE(a->child(12)->state().offscreen);
    EXPECT_FALSE(row2->state().offscreen);
    // A point on the third slot is row 2.
    const QPoint onRow2 = list->mapToGlobal(QPoint(20, list->ItemRect(2).Top + 5));
    // childAt takes screen coordinates, hence the mapping from the list's own.
    EXPECT_EQ(a->childAt(onRow2.x(), onRow2.y()), row2);
    // Rows follow the items: a row past the end goes invalid, a renamed row reads anew.
    list->Items().Set(2, "renamed");
    EXPECT_EQ(row2->text(QAccessible::Name), "renamed");
    QAccessibleInterface* row19 = a->child(19);
    // The interface of the deleted row must stay callable, because a client may still hold it;
    // isValid() is how it learns that the row has gone.
    list->Items().Delete(19);
    EXPECT_FALSE(row19->isValid());
    EXPECT_EQ(a->childCount(), 19);
}

TEST_F(ListAccessibilityTest, PressingARowChoosesItAndFocusesIt) {
    Focus(list);
    QAccessibleInterface* row12 = Of(list)->child(12);
    // The list already has the keyboard focus, so the row can report itself as focused. The checks
    // follow without an event loop run, so the choice must take effect within the call.
    row12->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(list->ItemIndex(), 12);
    EXPECT_TRUE(list->IsSelected(12));
    EXPECT_EQ(list->FocusRow(), 12) << "brought into view";
    EXPECT_TRUE(row12->state().focused);
    EXPECT_EQ(Of(list)->focusChild(), row12);
}

TEST_F(ListAccessibilityTest, CtrlArrowsChooseRowsWhilePlainArrowsOnlyScroll) {
    Focus(list);
    // Plain Down moves the view from top row 0 to 1 and chooses nothing: ItemIndex stays at -1.
    // The frame then sits on row 1, the first in view, which is why the next Ctrl+Down chooses 1
    // and not 0.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(list->ItemIndex(), -1);
    // The first Ctrl+Down chooses the row the frame is on, the next one moves on.
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 1);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 2);
    QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 1);
    QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 19);
    // Row 19 comes into view as the last of eight, so the top row is 12. A further Ctrl+Down stays
    // on 19 and does not wrap round.
    EXPECT_EQ(list->TopIndex(), 12);
    QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 19);
    QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(SkinAccessibilityTest, FocusFrameShowsOnlyWithTheFocusAndStandsOut) {
    TSkinButton button(&host.window);
    button.SetBounds(10, 10, 35, 20);
    TSkinTrackBar bar(&host.window);
    bar.SetBounds(10, 40, 193, 20);
    bar.SetMax(10);
    bar.SetPosition(4);
    // Focusing and then unfocusing leaves the window shown and active before the plain renders are
    // taken, the same state the focused renders are made in.
    Focus(&button);
    Unfocus();
    const QImage plainButton = Render(&button), plainBar = Render(&bar);

    button.setFocus(Qt::TabFocusReason);
    // The button is 35 by 20, so its last column is 34 and its last row 19; the frame runs 3
    // pixels inside each edge. The track bar's frame below follows its outermost pixels, 0 to 192
    // and 0 to 19.
    ExpectFrame(plainButton, Render(&button), QRect(QPoint(3, 3), QPoint(31, 16)));
    bar.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Render(&button), plainButton) << "the frame leaves with the focus";
    ExpectFrame(plainBar, Render(&bar), QRect(QPoint(0, 0), QPoint(192, 19)));
    Unfocus();
    EXPECT_EQ(Render(&bar), plainBar);
}

TEST_F(ListAccessibilityTest, ListFrameRingsTheFocusRowAndAClickShowsNone) {
    list->SetColorItemsRect(0xF0F0F0);
    list->SetColorBorder(0x404040);
    Focus(list);
    Unfocus();
    const QImage plain = Render(list);
    list->setFocus(Qt::TabFocusReason);
    // No row chosen: the first row in view, in the gap around its slot.
    const TRect r0 = list->ItemRect(0);
    // Right and Bottom already lie one past the slot, so they need no + 1 where Left and Top need
    // the - 1. A slot with Left 3 and Right 100 covers columns 3 to 99, and its frame runs at 2
    // and 100.
    ExpectFrame(plain, Render(list),
                QRect(QPoint(r0.Left - 1, r0.Top - 1), QPoint(r0.Right, r0.Bottom)));

    Unfocus();
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(20, list->ItemRect(3).Top + 5));
    ASSERT_TRUE(list->hasFocus());
    const QImage clicked = Render(list);
    EXPECT_EQ(Changed(plain, clicked).empty(), false) << "the click marks the row";
    // The whole image cannot be compared, since the click also marks the row. Column 2 is where
    // the left side of the frame would run, so this single pixel tells whether the frame is there.
    EXPECT_EQ(PixelAt(clicked, 2, list->ItemRect(3).Top), PixelAt(plain, 2, list->ItemRect(3).Top))
        << "a click shows no focus frame";
    // The view is already at the top, so plain Up has nothing to scroll and chooses no other row.
    // What changes is that the frame of row 3 appears.
    QTest::keyClick(list, Qt::Key_Up);  // a key shows it
    const TRect r3 = list->ItemRect(3);
    EXPECT_NE(PixelAt(Render(list), 2, r3.Top), PixelAt(plain, 2, r3.Top));
}

TEST(FocusFrameColorTest, FirstCandidateThatStandsOutElseBlackOrWhite) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance: 1.05 / 0.05 = 21 for
    // white on black, the largest possible. Equal colours give 1.
    EXPECT_NEAR(ContrastRatio(clBlack, clWhite), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x777777, 0x777777), 1.0, 1e-9);
    // A pale candidate on a pale face is passed over for the next one.
    EXPECT_EQ(FocusFrameColor({0xE0E0E0, 0x404040}, {0xF0F0F0}), 0x404040u);
    // Black would contrast even more, but the first candidate that stands out wins, so the order
    // of the candidates is a preference.
    EXPECT_EQ(FocusFrameColor({0x404040, 0x000000}, {0xF0F0F0}), 0x404040u);
    // None stands out against both a dark and a mid background: the better of black and white.
    EXPECT_EQ(FocusFrameColor({0x606060}, {0x303030, 0x404040}), clWhite);
    // The reverse case: against 0xE0E0E0 the candidate reaches a ratio of about 2.0 and white
    // about 1.3, while black reaches about 15.9.
    EXPECT_EQ(FocusFrameColor({0xA0A0A0}, {0xE0E0E0, 0xF0F0F0}), clBlack);
}

TEST_F(SkinAccessibilityTest, LabelReadsItsProviderAndTakesNoInput) {
    TAccessibleLabel label(&host.window);
    QString text = "song.mp3, 1:00";
    // The provider captures text by reference and is asked at each query, so changing the string
    // is enough for the next reading; nothing has to tell the label.
    label.TextProvider = [&] { return text; };
    QAccessibleInterface* a = Of(&label);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), "song.mp3, 1:00");
    text = "next.mp3, 2:00";
    EXPECT_EQ(a->text(QAccessible::Name), "next.mp3, 2:00");
    // The label has mouse events pass through it, so it can lie over other controls without taking
    // their clicks.
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}
TEST_F(SkinAccessibilityTest, HintIsAToolTipNamedByTheTextItShows) {
    TSkinHint hint;
    // The name comes from the text handed over here; no accessible name is set on the hint.
    hint.ActivateHint(QRect(10, 10, 60, 12), "A row's full name");
    QAccessibleInterface* a = Of(&hint);
    EXPECT_EQ(a->role(), QAccessible::ToolTip);
    EXPECT_EQ(a->text(QAccessible::Name), "A row's full name");
}
}  // namespace
