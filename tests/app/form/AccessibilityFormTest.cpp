// The main form to a screen reader and to the keyboard: the accessible tree (roles,
// names, descriptions, actions, values, rows), a press through an accessible action,
// names that follow the glyph and the track, the Tab order, Space on a focused button,
// the Menu key and Shift+F10, and a focus frame in every theme that leaves the window as
// it was once the focus is on no control.
#include <QAccessible>
#include <QDir>
#include <QVariantAnimation>
#include <vector>

#include "FocusFrame.h"
#include "FormFixture.h"
#include "PlayList.h"
#include "TAccessibleLabel.h"

namespace {
// Asks Qt for the accessible interface of each widget and compares what it reports with the player
// state behind it. The fixture builds a form from a known configuration; the tests then act
// through accessible actions, key events or direct focus changes and read the result from the
// interfaces, the form's State or a rendered image. Tests that depend on keyboard focus call
// ShowActive first, because the application has a focus widget only while one of its windows is
// active. Qt's cache owns the interfaces Of returns, so they are not deleted here.
QAccessibleInterface* Of(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

class AccessibilityFormTest : public FormFixture {
  protected:
    // The configuration has to be on disk before the form is created, since the tests expect the
    // form to start from it: VOL=3 is the position that the volume checks begin with.
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=3\r\nHINT=0\r\n");
        CreateForm();
    }
    // Each wait covers a separate stage: exposure, activation, then the end of the reveal.
    // Rendering or sending keys earlier would meet a masked form or one without focus.
    void ShowActive() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // Past the opening reveal (an animation that masks what it has not shown yet and
        // goes once it is done).
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return form->findChildren<QVariantAnimation*>().isEmpty() && form->mask().isEmpty();
            },
            5000));
    }
    // Null while no window of the application is active, so Tab and the key clicks sent to it need
    // ShowActive first.
    QWidget* Focused() const { return QApplication::focusWidget(); }
    void Tab() { QTest::keyClick(Focused(), Qt::Key_Tab); }
    // The fill gives pixels that the form leaves unpainted a fixed colour. Without it they would
    // hold whatever was in memory, and two renders of the same state could differ.
    QImage Render() const {
        QImage img(form->size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        form->render(&img);
        return img;
    }
};

TEST_F(AccessibilityFormTest, TreeNamesEveryControlWithRoleDescriptionAndActions) {
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        const char* name;
        const char* description;
    };
    // Names and descriptions are compared exactly, so a reworded hint has to be changed here too.
    // The title has an empty name because no track has been started yet.
    const Case cases[] = {
        {form->BtnPlay, QAccessible::Button, "Play",
         "Play or selected track or pause playing track."},
        {form->BtnStop, QAccessible::Button, "Stop", "Stop a playing track."},
        {form->BtnPrev, QAccessible::Button, "Previous", "Skip to previous track."},
        {form->BtnRewind, QAccessible::Button, "Rewind", "Rewind track position."},
        {form->BtnFForward, QAccessible::Button, "Fast forward", "Fast Forward track position."},
        {form->BtnNext, QAccessible::Button, "Next", "Skip to next track."},
        {form->BtnAdd, QAccessible::Button, "Add tracks", "Add a/multiple track(s) to the list."},
        {form->BtnRem, QAccessible::Button, "Remove track",
         "Remove selected/a track from the list."},
        {form->BtnSave, QAccessible::Button, "Save playlist",
         "Save list to file as 1 of 3 available playlist formats."},
        {form->BtnLoad, QAccessible::Button, "Load playlist",
         "Load 1 of 3 available playlist format files."},
        {form->BtnExit, QAccessible::Button, "Exit", "Shutdown application."},
        {form->BtnMinimize, QAccessible::Button, "Minimise", "Minimize/Send To Tray."},
        {form->Volume, QAccessible::Slider, "Volume",
         "Volume bar, far left is highest and far right is lowest volume."},
        {form->Progress, QAccessible::ProgressBar, "Position",
         "Displays current playing track progress."},
        {form->MP3_List, QAccessible::List, "Track list", ""},
        {form->TitleLabel, QAccessible::StaticText, "", ""},
    };
    QAccessibleInterface* window = Of(form.get());
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Tunewick");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* a = Of(c.control);
        // Stops before the pointer is used, as Qt returns null for an object it has no interface
        // for.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->parent(), window);
        EXPECT_GE(window->indexOfChild(a), 0);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name));
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(c.description));
        if (c.role == QAccessible::Button) {
            EXPECT_TRUE(a->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::pressAction()));
        }
    }
    // The window reads its controls as the eye meets them, not in the order they were made.
    const std::vector<QWidget*> reading = {
        form->TitleLabel, form->Volume,   form->Progress,  form->BtnPlay,
        form->BtnStop,    form->BtnPrev,  form->BtnRewind, form->BtnFForward,
        form->BtnNext,    form->MP3_List, form->BtnAdd,    form->BtnRem,
        form->BtnSave,    form->BtnLoad,  form->BtnExit,   form->BtnMinimize};
    // The count is settled first because the loop indexes reading by child number.
    ASSERT_EQ(window->childCount(), int(reading.size()));
    for (int i = 0; i < window->childCount(); ++i) {
        EXPECT_EQ(window->child(i)->object(), reading[std::size_t(i)]) << i;
        // Child number and index must agree in both directions, because assistive technology moves
        // by either.
        EXPECT_EQ(window->indexOfChild(window->child(i)), i);
    }
    QAccessibleValueInterface* volume = Of(form->Volume)->valueInterface();
    EXPECT_EQ(volume->currentValue().toInt(), 3);
    EXPECT_EQ(volume->minimumValue().toInt(), 0);
    EXPECT_EQ(volume->maximumValue().toInt(), 10);
    // Sets the value through the interface and not through the control, so the checks below show
    // that it reaches both the bar and the volume menu. The menu check accepts any of three items
    // and does not pin which one stands for 7.
    volume->setCurrentValue(7);
    EXPECT_EQ(form->Volume->Position(), 7);
    EXPECT_TRUE(form->Vol_Low->isChecked() || form->Vol_Mute->isChecked() ||
                form->Vol_Med->isChecked())
        << "the volume menu follows a value set by assistive technology";

    const auto paths = AddTracks(3);
    QAccessibleInterface* list = Of(form->MP3_List);
    // The list exposes one child per track, so the row numbers used below are also child numbers.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(1)->text(QAccessible::Name),
              QString::fromStdString(TrackDisplayName(paths[1])));
    EXPECT_EQ(list->child(1)->role(), QAccessible::ListItem);
}

TEST_F(AccessibilityFormTest, PressActionPlaysAndNamesFollowTheGlyphAndTheTrack) {
    const auto paths = AddTracks(3);
    auto shown = [&](int row) { return QString::fromStdString(TrackDisplayName(paths[row])); };
    QAccessibleInterface* play = Of(form->BtnPlay);
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Lets pending events run before the state is read, since the effects of a press need not all
    // be in place when doAction returns.
    Pump();
    ASSERT_EQ(Mode(), ModePlaying);
    // The name tells what the next press will do, not the current state: "Pause" while playing,
    // and "Play" again once paused.
    EXPECT_EQ(play->text(QAccessible::Name), "Pause");
    QAccessibleInterface* title = Of(form->TitleLabel);
    EXPECT_EQ(title->text(QAccessible::Name), shown(0) + ", 1:00");
    QAccessibleInterface* list = Of(form->MP3_List);
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "Playing");
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "");

    Of(form->BtnNext)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Pump();
    // Only the track name is pinned here; the length after the comma is left open.
    EXPECT_TRUE(title->text(QAccessible::Name).startsWith(shown(1) + ", "));
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "Playing");
    // The state description belongs to the current row, so moving on must also clear it from the
    // row left behind.
    EXPECT_EQ(list->child(0)->text(QAccessible::Description), "");

    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Pump();
    EXPECT_EQ(Mode(), ModePaused);
    EXPECT_EQ(play->text(QAccessible::Name), "Play");
    EXPECT_EQ(list->child(1)->text(QAccessible::Description), "Paused");

    Of(form->BtnStop)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Pump();
    EXPECT_EQ(title->text(QAccessible::Name), "") << "an idle strip reads nothing";
}

TEST_F(AccessibilityFormTest, TabWalksTransportVolumeListThenBottomRow) {
    ShowActive();
    // The form itself holds the focus at first, which is why the first Tab below lands on Play.
    EXPECT_EQ(Focused(), form.get()) << "no control holds the focus at start";
    // This differs from the reading order: the volume bar comes after the transport buttons, and
    // the title and progress bar are absent because they take no part in the Tab order.
    const std::vector<QWidget*> expected = {
        form->BtnPlay, form->BtnStop, form->BtnPrev,  form->BtnRewind,  form->BtnFForward,
        form->BtnNext, form->Volume,  form->MP3_List, form->BtnAdd,     form->BtnRem,
        form->BtnSave, form->BtnLoad, form->BtnExit,  form->BtnMinimize};
    for (QWidget* w : expected) {
        Tab();
        EXPECT_EQ(Focused(), w) << Of(w)->text(QAccessible::Name).toStdString();
    }
}

TEST_F(AccessibilityFormTest, SpaceOnFocusedPlayStartsTheListAndLetterKeysKeepTheirCommands) {
    AddTracks(3);
    ShowActive();
    Tab();
    ASSERT_EQ(Focused(), form->BtnPlay);
    QTest::keyClick(Focused(), Qt::Key_Space);
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(form->State.CurrentTrack, 0);
    // Return presses the focused button just as Space does, so the second press pauses what the
    // first one started.
    QTest::keyClick(Focused(), Qt::Key_Return);
    EXPECT_EQ(Mode(), ModePaused);

    // On the focused volume bar letters and digits stay commands and move nothing.
    while (Focused() != form->Volume) Tab();
    // The volume bar passes on keys it has no use for: N changes the repeat mode and 3 picks a
    // theme while the position stays at 3. The arrow key does belong to the bar and moves it from
    // 3 to 4.
    QTest::keyClick(Focused(), Qt::Key_N);
    EXPECT_EQ(form->State.RepeatMode, 1);
    QTest::keyClick(Focused(), Qt::Key_3);
    EXPECT_EQ(form->State.ThemeIndex, 3);
    EXPECT_EQ(form->Volume->Position(), 3);
    QTest::keyClick(Focused(), Qt::Key_Right);
    EXPECT_EQ(form->Volume->Position(), 4);
    EXPECT_TRUE(form->Vol_Med->isChecked() || form->Vol_Low->isChecked());
}

TEST_F(AccessibilityFormTest, MenuKeyAndShiftF10OpenTheListMenuAtTheFocusRow) {
    AddTracks(12);
    ShowActive();
    while (Focused() != form->MP3_List) Tab();
    form->MP3_List->SetItemIndex(10);  // scrolls: the chosen row is the last in view
    QTest::keyClick(Focused(), Qt::Key_Menu);
    ASSERT_TRUE(form->PPop->isVisible());
    const TRect row = form->MP3_List->ItemRect(10);
    // The menu's top left corner sits at the row's bottom left, so the row it acts on stays
    // visible above it.
    EXPECT_EQ(form->PPop->pos(), form->MP3_List->mapToGlobal(QPoint(row.Left, row.Bottom)));
    // The menu opens with no entry chosen, so the first Down reaches the first entry and the
    // second reaches Remove.
    QTest::keyClick(form->PPop, Qt::Key_Down);
    QTest::keyClick(form->PPop, Qt::Key_Down);
    EXPECT_EQ(form->PPop->activeAction(), form->PPop_Rem) << "the arrows walk the menu";
    QTest::keyClick(form->PPop, Qt::Key_Return);
    EXPECT_FALSE(form->PPop->isVisible());
    EXPECT_EQ(form->RowCount(), 11) << "Remove ran on the chosen row";

    // The shortcut opens the list's menu even while a button has the focus.
    form->BtnPlay->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focused(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(form->PPop->isVisible());
    // Closed first, so that the check on F10 alone starts from a hidden menu.
    form->PPop->hide();
    QTest::keyClick(Focused(), Qt::Key_F10);
    EXPECT_FALSE(form->PPop->isVisible()) << "F10 alone opens nothing";
}

TEST_F(AccessibilityFormTest, FocusFrameInEveryThemeAndTheWindowAsBeforeWithoutFocus) {
    AddTracks(3);
    ShowActive();
    // When this names a folder, the test also saves an enlarged picture of the framed Play
    // button's window for each theme. When it is unset or empty, nothing is written.
    const QByteArray shots = qgetenv("TW_FOCUS_SHOTS_DIR");
    for (char theme = '0'; theme <= '4'; ++theme) {
        SCOPED_TRACE(theme);
        // Switches the theme through the same key handling a user's digit would reach.
        form->FormKeyPress(theme);
        form->setFocus(Qt::OtherFocusReason);
        Pump(50);
        // Taken anew for each theme, after the focus has left the controls and the theme change
        // has had time to settle. Both the ring checks and the final comparison measure against
        // it.
        const QImage plain = Render();
        // Each control's frame changes only its own ring, and stands out from what was there.
        struct Ring {
            QWidget* control;
            QRect outline;  // in the control's coordinates
        };
        const TRect row0 = form->MP3_List->ItemRect(0);
        // A QRect made from two points includes both corners, so (3,3) to (31,16) is 29 by 14
        // pixels. The list's outline follows its focused row and not the whole control, starting
        // one pixel left of and above it.
        const Ring rings[] = {
            {form->BtnPlay, QRect(QPoint(3, 3), QPoint(31, 16))},
            {form->BtnExit, QRect(QPoint(3, 3), QPoint(31, 16))},
            {form->Volume, QRect(QPoint(0, 0), QPoint(192, 19))},
            {form->MP3_List,
             QRect(QPoint(row0.Left - 1, row0.Top - 1), QPoint(row0.Right, row0.Bottom))},
        };
        for (const Ring& r : rings) {
            r.control->setFocus(Qt::TabFocusReason);
            const QImage focused = Render();
            // pos() is relative to the parent, so this moves the outline into the coordinates of
            // the rendered form.
            const QRect ring = r.outline.translated(r.control->pos());
            // Off the ring nothing changes; on it, the frame stands out from nearly every
            // pixel it covers (a caption's stroke may cross it).
            int ringPixels = 0, standingOut = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    // The ring is one pixel wide. Without the contains test, x == ring.left()
                    // would match that column over the full height of the window.
                    const bool onRing =
                        ring.contains(x, y) && (x == ring.left() || x == ring.right() ||
                                                y == ring.top() || y == ring.bottom());
                    if (!onRing) {
                        ASSERT_EQ(plain.pixel(x, y), focused.pixel(x, y))
                            << "changed off the ring at " << x << "," << y;
                        continue;
                    }
                    ++ringPixels;
                    // Contrast is measured against the pixel that was there before, not against a
                    // fixed background, so the frame has to be visible on whatever each theme
                    // draws. The comparison adds 1 or 0.
                    standingOut +=
                        ContrastRatio(RgbToColor(focused.pixel(x, y)),
                                      RgbToColor(plain.pixel(x, y))) >= kFocusFrameContrast;
                }
            // At least nine tenths, in whole numbers. The 29 by 14 ring has 82 pixels, so 74 pass
            // (740 >= 738) and 73 do not (730).
            EXPECT_GE(standingOut * 10, ringPixels * 9) << standingOut << " of " << ringPixels;
            if (!shots.isEmpty() && r.control == form->BtnPlay) {
                QDir().mkpath(QString::fromLocal8Bit(shots));
                // Plain scaling without smoothing turns each pixel into a 3 by 3 block, so the
                // ring stays sharp.
                focused.scaled(focused.size() * 3)
                    .save(QString::fromLocal8Bit(shots) +
                          QStringLiteral("/focus-frame-theme-%1.png").arg(QChar(theme)));
            }
        }
        form->setFocus(Qt::OtherFocusReason);
        // Compares the whole image, so a leftover piece of any of the four frames would show.
        EXPECT_EQ(Render(), plain) << "no control focused: the window is as before";
    }
}
}  // namespace
