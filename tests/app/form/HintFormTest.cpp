// The form's hints: the track list names the row under the mouse, and the hint window
// takes the theme's face colour.
#include "FormFixture.h"
#include "THintController.h"

namespace {
class HintFormTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
    }
    void MoveOverSlot(int slot) {
        const TRect& r = form->MP3_List->Rows()[std::size_t(slot)];
        form->MP3_ListMouseMove({}, r.Left + 5, r.Top + 2);
    }
};

TEST_F(HintFormTest, ListHintNamesTheRowUnderTheMouse) {
    AddTracks(5);
    MoveOverSlot(3);
    EXPECT_EQ(form->MP3_List->Hint(), " t3.");
    EXPECT_EQ(form->State.ListMouseY, form->MP3_List->Rows()[3].Top + 2);
    MoveOverSlot(6);  // below the last row: the hint stays
    EXPECT_EQ(form->MP3_List->Hint(), " t3.");
    form->FormKeyPress('o');  // hints off: the position is kept, the hint is not touched
    MoveOverSlot(1);
    EXPECT_EQ(form->MP3_List->Hint(), " t3.");
    EXPECT_EQ(form->State.ListMouseY, form->MP3_List->Rows()[1].Top + 2);
}

TEST_F(HintFormTest, HintWindowFollowsTheTheme) {
    ASSERT_NE(form->HintController(), nullptr);
    TSkinHint* hint = form->HintController()->Window();
    form->SelectTheme(1);
    ASSERT_TRUE(hint->FaceColor);
    EXPECT_EQ(hint->FaceColor(), 0xA4CCA4u);
    hint->ActivateHint(QRect(10, 10, 60, 14), QStringLiteral("Skip to next track."));
    hint->Paint();
    EXPECT_EQ(hint->Buffer().pixel(hint->width() - 3, 3) & 0xFFFFFF,
              ColorToRgb(0xA4CCA4) & 0xFFFFFF);
    EXPECT_EQ(hint->Buffer().pixel(0, 0) & 0xFFFFFF, 0u) << "black frame";
    form->FormKeyPress('o');
    EXPECT_FALSE(form->HintController()->ShowHintEnabled());
}
// A hint shown under the pointer does not take it: the control below keeps it.
TEST_F(HintFormTest, HintWindowIsTransparentToInput) {
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    Pump(700);  // past the opening reveal
    TSkinHint* hint = form->HintController()->Window();
    const QPoint at = form->MP3_List->mapToGlobal(QPoint(20, 20));
    hint->ActivateHint(QRect(at - QPoint(10, 5), QSize(60, 14)), QStringLiteral("a row"));
    ASSERT_TRUE(hint->isVisible());
    ASSERT_TRUE(hint->geometry().contains(at));
    EXPECT_NE(QApplication::widgetAt(at), hint);
    // The window system passes the pointer through the hint's window.
    ASSERT_NE(hint->windowHandle(), nullptr);
    EXPECT_TRUE(hint->windowHandle()->flags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    hint->hide();
}
}  // namespace
