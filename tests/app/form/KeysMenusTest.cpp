// Single-key commands, app commands (media keys), the menu commands and the tray flow.
#include <QKeyEvent>
#include <QSystemTrayIcon>

#include "FormFixture.h"

namespace {
// Drives the form's commands through the ways they arrive: a direct FormKeyPress or wmAppCommand
// call, key events sent to child controls, and triggered menu actions. The results are read from
// the form's State, its check marks, the simulated player and the recorded message boxes. Some
// menu commands are queued and act only after the handler has returned, so those tests call Pump
// before they look at the outcome. The form starts from a written configuration, so the list of
// boxes is empty when a test begins.
class KeysMenusTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=5\r\n");
        CreateForm();
    }
};

TEST_F(KeysMenusTest, ToggleKeysFlipFlagsAndCheckMarks) {
    struct Case {
        char key;
        std::uint8_t* flag;
        QAction* item;
    };
    // The flag pointers refer into the living form's State, so each read sees the value the last
    // key left; they must not outlast the form.
    const Case cases[] = {{'b', &form->State.ReverseMode, form->PPop_RT},
                          {'n', &form->State.RepeatMode, form->PPop_Repeat},
                          {'r', &form->State.ShuffleMode, form->PPop_Shuf},
                          {'t', &form->State.MinToTray, form->PPop_MTT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        form->FormKeyPress(c.key);
        EXPECT_EQ(*c.flag, 1);
        EXPECT_TRUE(c.item->isChecked());
        // The upper-case key comes while the flag is 1, so a wrongly accepted one would show as 0.
        // The third press then proves that the lower-case key also switches off.
        form->FormKeyPress(static_cast<char>(std::toupper(c.key)));
        EXPECT_EQ(*c.flag, 1) << "upper case does nothing";
        form->FormKeyPress(c.key);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_FALSE(c.item->isChecked());
    }
    // Hints start on, since the configuration has no HINT line, so this one press turns them off.
    form->FormKeyPress('o');
    EXPECT_FALSE(form->ShowHint());
    EXPECT_FALSE(form->PPop_SH->isChecked());
}

TEST_F(KeysMenusTest, CommandKeys) {
    AddTracks(3);
    form->MP3_List->SetItemIndex(1);
    // Upper-case C must leave the list alone; the lower-case key further down clears it.
    form->FormKeyPress('C');
    EXPECT_EQ(form->RowCount(), 3);
    form->FormKeyPress(8);  // Backspace removes the chosen row
    EXPECT_EQ(form->RowCount(), 2);
    form->FormKeyPress('h');
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].caption, "About");
    EXPECT_TRUE(modals.Boxes()[0].text.startsWith("Version: 3.5\n"));
    form->FormKeyPress('2');
    EXPECT_EQ(form->State.ThemeIndex, 2);
    EXPECT_TRUE(form->CT_2->isChecked());
    form->FormKeyPress('c');
    EXPECT_EQ(form->RowCount(), 0);
    // This key closes the form, so it has to be the last one tried.
    form->FormKeyPress('e');
    EXPECT_TRUE(form->Closed());
}

// One key event object delivered to a control; successive calls reuse its address.
void DeliverKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text,
                quint64 time) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    // The time is set by hand so that a test can give two separate events the same millisecond.
    event.setTimestamp(time);
    // The event is handled before this call returns, which is why it can live on the stack.
    QApplication::sendEvent(to, &event);
}

TEST_F(KeysMenusTest, KeysTypedIntoControlsArePreviewedAndPassedOn) {
    form->show();
    QTest::keyClick(form->MP3_List, Qt::Key_N);
    EXPECT_EQ(form->State.RepeatMode, 1);
    // Shift+n types "N" (the test library would send the text "n" with Shift held).
    DeliverKey(form->BtnPlay, Qt::Key_N, Qt::ShiftModifier, QStringLiteral("N"), 100);
    EXPECT_EQ(form->State.RepeatMode, 1);
}

// Separate keys that share an event address and a millisecond are separate keys.
TEST_F(KeysMenusTest, KeysInTheSameMillisecondAreAllPreviewed) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->show();
    DeliverKey(form->MP3_List, Qt::Key_1, {}, QStringLiteral("1"), 5000);
    DeliverKey(form->MP3_List, Qt::Key_2, {}, QStringLiteral("2"), 5000);
    // If the second key were taken for a repeat of the first, theme 1 would remain.
    EXPECT_EQ(form->State.ThemeIndex, 2);
    DeliverKey(form->BtnPlay, Qt::Key_N, {}, QStringLiteral("n"), 6000);
    DeliverKey(form->BtnPlay, Qt::Key_N, {}, QStringLiteral("n"), 6000);
    EXPECT_EQ(form->State.RepeatMode, 0) << "toggled twice";
    // A media key right after its Shift.
    DeliverKey(form->MP3_List, Qt::Key_MediaTogglePlayPause, {}, {}, 7000);
    // The device must be playing first, or the pause key below would have nothing to change.
    ASSERT_EQ(Mode(), ModePlaying);
    DeliverKey(form->MP3_List, Qt::Key_Shift, Qt::ShiftModifier, {}, 8000);
    DeliverKey(form->MP3_List, Qt::Key_MediaPause, Qt::ShiftModifier, {}, 8000);
    EXPECT_EQ(Mode(), ModePaused);
}

// With Alt or Ctrl held a letter is no command; Shift leaves media keys working.
TEST_F(KeysMenusTest, AltOrCtrlLettersAreNoCommands) {
    // The rows are there so that a wrongly accepted C would be noticed.
    AddTracks(2);
    form->show();
    for (Qt::KeyboardModifier held : {Qt::AltModifier, Qt::ControlModifier}) {
        SCOPED_TRACE(held == Qt::AltModifier ? "Alt" : "Ctrl");
        QTest::keyClick(form->MP3_List, Qt::Key_H, held);
        QTest::keyClick(form->MP3_List, Qt::Key_C, held);
        QTest::keyClick(form->MP3_List, Qt::Key_N, held);
        QTest::keyClick(form->MP3_List, Qt::Key_3, held);
        QTest::keyClick(form->MP3_List, Qt::Key_E, held);
        // Commands that act through the event queue get time to run, so the checks below do not
        // pass merely because they came too early.
        Pump(20);
        EXPECT_TRUE(modals.Boxes().empty()) << "no About box";
        EXPECT_EQ(form->RowCount(), 2) << "the list is not cleared";
        EXPECT_EQ(form->State.RepeatMode, 0);
        EXPECT_EQ(form->State.ThemeIndex, 0);
        EXPECT_FALSE(form->Closed());
    }
    // This is the counter-check: it shows that keys sent this way do reach the form, so the
    // silence above is due to the held modifier.
    QTest::keyClick(form->MP3_List, Qt::Key_N);
    EXPECT_EQ(form->State.RepeatMode, 1) << "the bare letter still is";
}

// Back from the tray (hidden, not minimised) the title is the program's name again.
TEST_F(KeysMenusTest, ShownFromHiddenTheTitleIsTheProgramsName) {
    form->show();
    form->hide();
    // A title set while the form is hidden appears at once. Showing the form covers it with the
    // program's name, and hiding it again brings the set title back.
    form->SetApplicationTitle(QStringLiteral("Time: 0:42"));
    EXPECT_EQ(form->windowTitle(), "Time: 0:42");
    form->show();
    EXPECT_EQ(form->windowTitle(), "Tunewick");
    form->hide();
    EXPECT_EQ(form->windowTitle(), "Time: 0:42");
}

// The tray's icon is there even when no icon theme holds the program's icon.
TEST_F(KeysMenusTest, ProgramIconWithoutAnInstalledTheme) {
    // With a themed icon installed the test would not exercise the built-in one, so it stops here.
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("tunewick")));
    const QIcon icon = TFrmMain::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(22, 22).toImage();
    ASSERT_FALSE(image.isNull());
    // Counts the pixels that are more than half opaque. The limit is 22 * 22 / 4 = 121, so at
    // least 122 are needed and a blank image fails.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 22 * 22 / 4);
}

TEST_F(KeysMenusTest, AppCommandsAndTheirLimits) {
    // The volume scale runs backwards, with 0 loudest and 10 quietest, so turning down moves the
    // position from 5 to 6.
    EXPECT_TRUE(form->wmAppCommand(kAppCommandVolumeDown));
    EXPECT_EQ(form->Volume->Position(), 6);
    form->Volume->SetPosition(10);
    form->wmAppCommand(kAppCommandVolumeDown);
    EXPECT_EQ(form->Volume->Position(), 10) << "volume down at 10 stays";
    form->wmAppCommand(kAppCommandVolumeMute);
    EXPECT_EQ(form->Volume->Position(), 0) << "mute at 10 goes to loudest";
    form->wmAppCommand(kAppCommandVolumeUp);
    EXPECT_EQ(form->Volume->Position(), 0) << "volume up at 0 stays";
    form->wmAppCommand(kAppCommandVolumeMute);
    EXPECT_EQ(form->Volume->Position(), 10);
    // The return value tells whether the command was taken: 20 is, while 51 and 6 are refused.
    EXPECT_TRUE(form->wmAppCommand(20));
    EXPECT_FALSE(form->wmAppCommand(51));
    EXPECT_FALSE(form->wmAppCommand(6));

    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->wmAppCommand(kAppCommandMediaPlayPause);
    EXPECT_EQ(Mode(), ModePlaying);
    form->wmAppCommand(kAppCommandMediaNextTrack);
    EXPECT_EQ(form->State.CurrentTrack, 1);
    form->wmAppCommand(kAppCommandMediaStop);
    // Stop leaves the player not ready rather than merely stopped, so the mode to expect is
    // ModeNotReady.
    EXPECT_EQ(Mode(), ModeNotReady);
}

TEST_F(KeysMenusTest, MediaKeysReachTheDispatcher) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->show();
    // The time is a copy held inside the lambda and grows with each press, 1001, 1002 and so on,
    // so the keys differ in time as real ones do.
    auto press = [this, time = quint64(1000)](int key) mutable {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        event.setTimestamp(++time);
        QApplication::sendEvent(form->MP3_List, &event);
    };
    press(Qt::Key_MediaTogglePlayPause);
    EXPECT_EQ(Mode(), ModePlaying);
    press(Qt::Key_MediaPlay);
    EXPECT_EQ(Mode(), ModePlaying) << "play while playing changes nothing";
    press(Qt::Key_MediaPause);
    EXPECT_EQ(Mode(), ModePaused);
}

TEST_F(KeysMenusTest, EnterInTheListPlaysWithTheStripRefusal) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(1);
    // The list refuses to play while the last mouse height lies in its top strip. Height 3 is
    // inside it and 40 is below, and this holds for Enter although the mouse is not used.
    form->State.ListMouseY = 3;
    form->MP3_ListKeyDown(Qt::Key_Return, {});
    EXPECT_NE(Mode(), ModePlaying);
    form->State.ListMouseY = 40;
    form->MP3_ListKeyDown(Qt::Key_Return, {});
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(form->State.CurrentTrack, 1);
}

TEST_F(KeysMenusTest, MenuCommands) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(0);
    form->SPop_Play->trigger();
    EXPECT_EQ(Mode(), ModePlaying);
    // The item's caption names what the next trigger will do, so it reads "Pause" while a track
    // plays.
    EXPECT_EQ(form->SPop_Play->text(), "Pause");
    form->SPop_Play->trigger();
    EXPECT_EQ(Mode(), ModePaused);
    EXPECT_EQ(form->SPop_Play->text(), "Play");

    // Two triggers must cancel out; a flag flipped twice by one trigger would pass here, but the
    // single Shuffle trigger below would show it.
    form->PPop_Repeat->trigger();
    form->PPop_Repeat->trigger();
    EXPECT_EQ(form->State.RepeatMode, 0);
    EXPECT_FALSE(form->PPop_Repeat->isChecked());
    form->PPop_Shuf->trigger();
    EXPECT_EQ(form->State.ShuffleMode, 1);
    EXPECT_TRUE(form->PPop_Shuf->isChecked());
    form->PPop_SH->trigger();
    EXPECT_FALSE(form->ShowHint());

    // Clear and About run through the key dispatcher after the menu handler returns.
    form->PPop_Clear->trigger();
    // The rows are still there straight after the trigger, which proves that the clearing was
    // queued and not done inside the handler.
    EXPECT_EQ(form->RowCount(), 2);
    Pump(10);
    EXPECT_EQ(form->RowCount(), 0);
    form->PPop_About->trigger();
    EXPECT_TRUE(modals.Boxes().empty());
    Pump(50);
    ASSERT_EQ(modals.Boxes().size(), 1u);
    EXPECT_EQ(modals.Boxes()[0].caption, "About");
}

TEST_F(KeysMenusTest, ThemeItemsApplyOnceAndACheckedItemDoesNothing) {
    form->CT_1->trigger();
    Pump(10);
    EXPECT_EQ(form->State.ThemeIndex, 1);
    EXPECT_TRUE(form->CT_1->isChecked());
    EXPECT_FALSE(form->CT_0->isChecked());
    // SelectTheme leaves the menu's check mark on item 1, so triggering that item now meets one
    // already checked and theme 3 stays.
    form->SelectTheme(3);  // the theme changes behind the menu's back
    form->CT_1->trigger();
    Pump(10);
    EXPECT_EQ(form->State.ThemeIndex, 3) << "the checked item does nothing";
    form->CT_4->trigger();
    Pump(10);
    EXPECT_EQ(form->State.ThemeIndex, 4);
}

TEST_F(KeysMenusTest, MinimiseWithoutTrayMinimisesAndAddsNoIcon) {
    form->show();
    form->State.MinToTray = 1;
    // The test needs a desktop without a system tray; with one available, minimising could take
    // the other path.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    form->BtnMinimizeClick();
    EXPECT_TRUE(form->isMinimized() || form->windowState() & Qt::WindowMinimized);
    // Either no icon object exists or it is not shown; both count as no icon.
    EXPECT_TRUE(form->TrayIcon() == nullptr || !form->TrayIcon()->isVisible());
}

TEST_F(KeysMenusTest, TrayExitWritesTheConfiguration) {
    form->Volume->SetPosition(3);
    form->SPop_Exit->trigger();
    EXPECT_FALSE(form->Closed()) << "acts after the menu has unwound";
    Pump(10);
    EXPECT_TRUE(form->Closed());
    // The file started with VOL=5, so finding 3 shows that this exit wrote the current position.
    EXPECT_NE(ReadConfig().find("VOL=3\r\n"), std::string::npos);
}
}  // namespace
