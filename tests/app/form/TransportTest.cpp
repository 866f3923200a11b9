// Transport logic of the main form on the simulated device: play/pause, stop, previous,
// next, rewind, fast forward, double-click, the end of a track and the volume.
#include "FormFixture.h"
#include "FrmMprisBackend.h"

namespace {
// Presses the form's transport controls and reads the outcome from the player's mode, the glyph on
// the play button, State.CurrentTrack and the simulated device's log. The tests move playing time
// with device->Advance, so positions can be compared exactly, while the notice of a track's end
// needs Pump to reach the form. Three row notions are kept apart: the chosen row (ItemIndex), the
// marked row (IsSelected) and the current track. Volume and end-of-track tests rely on the same
// start of a track by double-click.
class TransportTest : public FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        WriteConfig("VOL=0\r\n");
        CreateForm();
    }
    // Gives the file the player holds, which says nothing about whether it is running. Check
    // Mode() as well.
    std::string Playing() const { return form->State.MediaPlayer->FileName; }
    // Plays row `row` by double-click (the mouse last rested mid-list).
    void DoubleClick(int row) {
        // A double-click is refused when the mouse last rested on an arrow strip, for instance at
        // 5 or 170. 50 lies between the strips.
        form->State.ListMouseY = 50;
        form->MP3_List->SetItemIndex(row);
        form->MP3_ListDblClick();
    }
    // Runs the current track to its end and lets the notification arrive.
    void RunToEnd() {
        TMciPlayer& player = *form->State.MediaPlayer;
        // Goes 10 ms past the end: a 1000 ms track at position 0 is advanced by 1010.
        device->Advance(player.TrackLength(1) - player.Position() + 10);
        // The form picks the next track when the notification is handled, so CurrentTrack is read
        // after this.
        Pump(20);
    }
};

TEST_F(TransportTest, PlayOnAnEmptyListDoesNothing) {
    // Drops what creating the form logged, so that an empty log means the click sent nothing.
    device->ClearLog();
    form->BtnPlayClick();
    EXPECT_TRUE(device->Log().empty());
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
}

// With no chosen row, every way of pressing play chooses the marked row (row 0 when
// none is marked) and plays it.
TEST_F(TransportTest, PlayWithoutChosenRowPlaysTheMarkedRow) {
    // Each press takes the form as an argument, because the loop below destroys and recreates it
    // for each case.
    const std::pair<const char*, std::function<void(TFrmMain&)>> presses[] = {
        {"button", [](TFrmMain& f) { f.BtnPlayClick(); }},
        {"media key", [](TFrmMain& f) { f.wmAppCommand(kAppCommandMediaPlayPause); }},
        {"Enter", [](TFrmMain& f) { f.MP3_ListKeyDown(Qt::Key_Return, {}); }},
        {"MPRIS Play", [](TFrmMain& f) { FrmMprisBackend(f).Play(); }},
        {"MPRIS PlayPause", [](TFrmMain& f) { FrmMprisBackend(f).PlayPause(); }},
    };
    for (const auto& [how, press] : presses) {
        for (int marked : {-1, 2}) {
            SCOPED_TRACE(std::string(how) + ", marked row " + std::to_string(marked));
            // A new form for each case, so no chosen row or running track is left from the press
            // before.
            form.reset();
            CreateForm();
            form->State.ListMouseY = 50;
            auto paths = AddTracks(3);
            // Marks the row without choosing it. The ASSERT below holds this apart, since a chosen
            // row would make the case pointless.
            if (marked >= 0) form->MP3_List->SelectItem(marked, true);
            ASSERT_EQ(form->MP3_List->ItemIndex(), -1);
            press(*form);
            const int row = marked >= 0 ? marked : 0;
            EXPECT_EQ(form->MP3_List->ItemIndex(), row);
            EXPECT_EQ(form->State.CurrentTrack, row);
            EXPECT_EQ(Mode(), ModePlaying);
            EXPECT_EQ(Playing(), paths[std::size_t(row)]);
            EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
        }
    }
}

// A list filled by the command line, a load or an add into an empty list starts from the
// desktop's media controls.
TEST_F(TransportTest, FreshlyFilledListsStartOnPlay) {
    const std::string a = Track("a.mp3"), b = Track("b.mp3");
    const QString list = WriteMedia(
        "list.m3u", "#EXTM3U\r\n#EXTINF:1,a\r\n" + a + "\r\n#EXTINF:1,b\r\n" + b + "\r\n");

    form.reset();
    // The first argument stands for the program's name, as in argv; the playlist is the second.
    CreateForm({"tunewick", list.toStdString()});
    ASSERT_EQ(form->RowCount(), 2);
    // No row was chosen by the test, so Play has to find row 0 by itself.
    FrmMprisBackend(*form).Play();
    EXPECT_EQ(Mode(), ModePlaying) << "command line";
    EXPECT_EQ(Playing(), a);

    form.reset();
    CreateForm();
    form->State.DroppedListPath = list.toStdString();
    form->BtnLoadClick();
    FrmMprisBackend(*form).PlayPause();
    EXPECT_EQ(Mode(), ModePlaying) << "load";
    EXPECT_EQ(Playing(), a);

    form.reset();
    CreateForm();
    modals.QueueDialogAnswer(Folder("media"), {"b.mp3"});
    form->BtnAddClick();
    ASSERT_EQ(form->RowCount(), 1);
    form->wmAppCommand(kAppCommandMediaPlayPause);
    EXPECT_EQ(Mode(), ModePlaying) << "add";
    EXPECT_EQ(Playing(), b);
}

TEST_F(TransportTest, PlayPausePlayContinuesFromThePausedPosition) {
    auto paths = AddTracks(2);
    form->MP3_List->SetItemIndex(1);
    form->BtnPlayClick();
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
    EXPECT_EQ(form->SPop_Play->text(), "Pause");
    EXPECT_EQ(Playing(), paths[1]);
    EXPECT_EQ(form->State.CurrentTrack, 1);
    // Right after the start the bar is scaled in milliseconds.
    // TickShowsRemainingTimeAndResetsWhenIdle finds it in whole seconds after a tick.
    EXPECT_EQ(form->Progress->Max(), 60001);

    device->Advance(5000);
    form->BtnPlayClick();
    EXPECT_EQ(Mode(), ModePaused);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
    EXPECT_EQ(form->SPop_Play->text(), "Play");
    // These 3000 ms pass while paused and must not count: the position is still 5000 after
    // resuming.
    device->Advance(3000);
    form->BtnPlayClick();
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
    EXPECT_EQ(form->State.MediaPlayer->Position(), 5000);
}

TEST_F(TransportTest, StopClosesAndResetsTheButton) {
    AddTracks(1);
    form->MP3_List->SetItemIndex(0);
    form->BtnPlayClick();
    // Moves the name away from its starting place, 205, so that the reset by Stop can be seen.
    form->TitleStrip->SetMarqueeX(100);
    form->BtnStopClick();
    // The stop button closes the device, whereas ClearTrackList leaves it open in ModeStopped.
    EXPECT_EQ(Mode(), ModeNotReady);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPlay));
    EXPECT_EQ(form->State.PlayingFlag, 0);
    EXPECT_EQ(form->TitleStrip->MarqueeX(), 205);
}

TEST_F(TransportTest, RewindAndFastForwardLimits) {
    AddTracks(1, 60000);
    DoubleClick(0);
    // Exactly 12000 is still refused; rewind needs more than 12 s behind it.
    device->Advance(12000);
    form->BtnRewindClick();
    EXPECT_EQ(form->State.MediaPlayer->Position(), 12000u)
        << "within the first 12 s rewind does nothing";
    device->Advance(8000);
    // At 12000 + 8000 = 20000 rewind goes back 12 s to 8000, and the fast forward after it returns
    // to 20000.
    form->BtnRewindClick();
    EXPECT_EQ(form->State.MediaPlayer->Position(), 8000u);
    form->BtnFForwardClick();
    EXPECT_EQ(form->State.MediaPlayer->Position(), 20000u);
    EXPECT_EQ(Mode(), ModePlaying);
    device->Advance(28000);  // 48 s: exactly 12 s remain
    // 20000 + 28000 = 48000 leaves exactly 12000 of 60000, and fast forward needs more than that.
    form->BtnFForwardClick();
    EXPECT_EQ(form->State.MediaPlayer->Position(), 48000u);
    form->BtnPlayClick();  // pause
    ASSERT_EQ(Mode(), ModePaused);
    form->BtnRewindClick();
    EXPECT_EQ(form->State.MediaPlayer->Position(), 48000u) << "nothing while paused";
}

TEST_F(TransportTest, NextAndPreviousWrap) {
    auto paths = AddTracks(3);
    DoubleClick(2);
    // Row 2 is the last of three, so Next wraps to row 0 and Previous wraps back to row 2.
    form->BtnNextClick();
    EXPECT_EQ(form->State.CurrentTrack, 0);
    EXPECT_EQ(Playing(), paths[0]);
    EXPECT_TRUE(form->MP3_List->IsSelected(0));
    form->BtnPrevClick();
    EXPECT_EQ(form->State.CurrentTrack, 2);
    EXPECT_EQ(Playing(), paths[2]);
    form->BtnPrevClick();
    EXPECT_EQ(form->State.CurrentTrack, 1);
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));
}

TEST_F(TransportTest, PreviousWithOneRowDoesNothing) {
    AddTracks(1);
    DoubleClick(0);
    // Cleared after the track has started, so the log would show a restart of the same row by
    // Previous.
    device->ClearLog();
    form->BtnPrevClick();
    EXPECT_TRUE(device->Log().empty());
}

TEST_F(TransportTest, EndOfTrackFollowsRepeatShuffleReverse) {
    auto paths = AddTracks(4, 1000);
    DoubleClick(1);
    RunToEnd();
    EXPECT_EQ(form->State.CurrentTrack, 2) << "plain: the next row";
    EXPECT_EQ(Glyph(), GlyphCaption(kGlyphPause));

    // Both modes are on together to show which one decides.
    form->State.RepeatMode = 1;
    form->State.ShuffleMode = 1;
    RunToEnd();
    EXPECT_EQ(form->State.CurrentTrack, 2) << "repeat wins over shuffle";

    form->State.RepeatMode = 0;
    // One round proves little. A shuffle that drew freely among four rows would get through 40
    // rounds about once in 100000 tries.
    for (int i = 0; i < 40; ++i) {
        const int ended = form->State.CurrentTrack;
        RunToEnd();
        ASSERT_NE(form->State.CurrentTrack, ended) << "shuffle moves to another row";
    }

    form->State.ShuffleMode = 0;
    form->State.ReverseMode = 1;
    // Shuffle left the current track on an unknown row, so a known one is started before reverse
    // is checked.
    DoubleClick(0);
    RunToEnd();
    EXPECT_EQ(form->State.CurrentTrack, 3) << "reverse wraps from row 0 to the last row";
    RunToEnd();
    EXPECT_EQ(form->State.CurrentTrack, 2);

    form->State.ReverseMode = 0;
    DoubleClick(3);
    RunToEnd();
    EXPECT_EQ(form->State.CurrentTrack, 0) << "the last row wraps to row 0";
    EXPECT_EQ(Playing(), paths[0]);
}

TEST_F(TransportTest, SupersededPlaysDoNotSkipTracks) {
    AddTracks(3, 1000);
    form->MP3_List->SetItemIndex(0);
    form->BtnPlayClick();  // a fresh start plays twice: the first play is superseded
    // Lets the notice of the superseded play arrive. Taken for the end of a track, it would move
    // on to row 1.
    Pump(20);
    EXPECT_EQ(form->State.CurrentTrack, 0);
    form->BtnStopClick();
    // The same holds for a stop: its late notice must not start anything.
    Pump(20);
    EXPECT_EQ(form->State.CurrentTrack, 0);
    EXPECT_EQ(Mode(), ModeNotReady);
}

TEST_F(TransportTest, DoubleClickOnArrowStripsIsRefused) {
    AddTracks(2);
    form->MP3_List->SetItemIndex(1);
    for (int y : {5, 170}) {
        form->State.ListMouseY = y;
        form->MP3_ListDblClick();
        EXPECT_NE(Mode(), ModePlaying) << y;
    }
    form->State.ListMouseY = 11;  // on the strip's edge: not strictly inside
    form->MP3_ListDblClick();
    EXPECT_EQ(Mode(), ModePlaying);
}

TEST_F(TransportTest, DoubleClickOnMissingFileReportsAndRemovesTheRow) {
    auto paths = AddTracks(3);
    // The file goes after its row was added, so the gap is found only when the row is played.
    QFile::remove(QString::fromStdString(paths[1]));
    DoubleClick(1);
    ASSERT_EQ(modals.Texts().size(), 1u);
    EXPECT_EQ(modals.Texts()[0], "ERROR: File does not exist or path is incorrect.");
    EXPECT_EQ(form->RowCount(), 2);
    // The third track has moved up into record 1, in step with its row.
    EXPECT_EQ(form->State.TrackList[1].Path, paths[2]);
}

TEST_F(TransportTest, DoubleClickPlaysTheChosenRowsOwnRecord) {
    // Two files of the same name in different folders share a display name.
    const std::string a = Track("a/song.mp3"), b = Track("b/song.mp3");
    QDir().mkpath(Folder("media/a"));
    QDir().mkpath(Folder("media/b"));
    for (const std::string& p : {a, b}) {
        QFile f(QString::fromStdString(p));
        // Opening for writing creates an empty file, and f closes it at the end of each pass. The
        // file must exist, or the double-click would remove the row.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    form->AppendTrack(TrackDisplayName(a), a);
    form->AppendTrack(TrackDisplayName(b), b);
    DoubleClick(0);
    EXPECT_EQ(Playing(), a);
    form->MP3_List->SetItemIndex(0);
    form->BtnRemClick();
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(form->State.TrackList[0].Path, b) << "only the chosen row's record goes";
}

TEST_F(TransportTest, VolumeMenuAndBarStayInStep) {
    AddTracks(1);
    DoubleClick(0);
    const std::pair<QAction*, int> items[] = {
        {form->Vol_High, 0}, {form->Vol_Med, 4}, {form->Vol_Low, 8}, {form->Vol_Mute, 10}};
    for (auto [item, position] : items) {
        form->Vol_AllClick(item);
        EXPECT_EQ(form->Volume->Position(), position);
        // The bar counts downwards from loud to silent: position 0 gives 1000, 4 gives 600, 8
        // gives 200 and 10 gives 0.
        EXPECT_EQ(device->StreamVolume(form->State.MediaPlayer->DeviceId()), 1000 - 100 * position);
    }
    const std::pair<int, QAction*> sync[] = {
        {3, form->Vol_High}, {7, form->Vol_Med}, {9, form->Vol_Low}};
    // Between two menu positions the louder item stays checked: 3 is still High, 7 still Med (4)
    // and 9 still Low (8).
    for (auto [position, item] : sync) {
        form->Volume->SetPosition(position);
        EXPECT_TRUE(item->isChecked()) << position;
    }
}

TEST_F(TransportTest, RemovingThePlayingTrackPlaysItsSuccessor) {
    auto paths = AddTracks(3);
    form->Volume->SetPosition(6);
    DoubleClick(1);
    form->BtnRemClick();
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Playing(), paths[2]);
    // The index stays 1 because the successor moved up into the removed row.
    EXPECT_EQ(form->State.CurrentTrack, 1);
    // The volume set before the first track must reach the successor too: 1000 - 100 * 6 = 400.
    EXPECT_EQ(device->StreamVolume(form->State.MediaPlayer->DeviceId()), 400);
}

// Rows other than the playing one come and go under the music; the current track
// follows it, so the query texts and MPRIS keep naming what plays.
TEST_F(TransportTest, RemovingOtherRowsLeavesTheMusicAlone) {
    auto paths = AddTracks(4);
    DoubleClick(2);
    // From here the log holds only what the two removals send to the device.
    device->ClearLog();
    form->MP3_List->SetItemIndex(0);
    form->BtnRemClick();
    EXPECT_EQ(form->State.CurrentTrack, 1) << "a row above went: one up";
    EXPECT_EQ(form->MP3_List->ItemIndex(), 0) << "the row that moved into its place";
    EXPECT_EQ(FrmMprisBackend(*form).TrackPath().toStdString(), paths[2]);
    // Three rows are left and the playing one is row 1, so row 2 is the one below it.
    form->MP3_List->SetItemIndex(2);
    form->BtnRemClick();
    EXPECT_EQ(form->State.CurrentTrack, 1) << "a row below went";
    EXPECT_EQ(form->MP3_List->ItemIndex(), 1) << "the new last row";
    // Only the track cued to follow it changed.
    const std::string playing = std::to_string(form->State.MediaPlayer->DeviceId());
    // Allowed are Cue commands and the closing of devices other than the playing one. rfind with
    // position 0 tests whether the line starts with the text.
    for (const std::string& line : device->Log())
        EXPECT_TRUE(line.rfind("Cue ", 0) == 0 ||
                    (line.rfind("Close ", 0) == 0 && line != "Close " + playing))
            << line;
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Playing(), paths[2]);

    // The playing row itself: the track taking its place plays.
    form->BtnRemClick();
    EXPECT_EQ(form->State.CurrentTrack, 0);
    EXPECT_EQ(Mode(), ModePlaying);
    EXPECT_EQ(Playing(), paths[1]);
}

TEST_F(TransportTest, TickShowsRemainingTimeAndResetsWhenIdle) {
    AddTracks(1, 70500);
    DoubleClick(0);
    form->hide();
    form->TimerTick();
    // The hidden form shows the time left in its title, with part seconds dropped: 70500 ms gives
    // 1:10.
    EXPECT_EQ(form->State.ApplicationTitle, "Time: 1:10");
    device->Advance(10500);  // exactly one minute left
    form->TimerTick();
    EXPECT_EQ(form->State.ApplicationTitle, "Time: 1:00");
    // 61500 of 70500 ms have passed, so 9000 remain, shown with two digits for the seconds.
    device->Advance(51000);
    form->TimerTick();
    EXPECT_EQ(form->State.ApplicationTitle, "Time: 0:09");

    form->show();
    form->TimerTick();
    EXPECT_EQ(form->State.ApplicationTitle, "Tunewick");
    // The bar now counts whole seconds: 70500 ms becomes 70, and 61500 ms becomes 61.
    EXPECT_EQ(form->Progress->Max(), 70);
    EXPECT_EQ(form->Progress->Position(), 61);

    form->BtnStopClick();
    form->TimerTick();
    EXPECT_EQ(form->Progress->Position(), 0);
    EXPECT_EQ(form->TitleStrip->MarqueeX(), 205);
    EXPECT_EQ(form->TitleStrip->Buffer().pixel(100, 15), ColorToRgb(form->TitleStrip->BackColor()));
}

TEST_F(TransportTest, NameScrollsOutBeforeRestarting) {
    // The track is long so that its end cannot interfere with the scrolling.
    AddTracks(1, 600000);
    DoubleClick(0);
    form->show();
    int restartedAt = -1;
    // The limit of 400 ticks turns a name that never restarts into a failed test instead of an
    // endless loop.
    for (int tick = 0; tick < 400 && restartedAt < 0; ++tick) {
        form->TimerTick();
        if (form->TitleStrip->MarqueeX() == 205) restartedAt = tick;
    }
    // Moving one pixel per tick from 205, the name needs more than 205 ticks to pass the left
    // edge. A smaller count means it was reset while still visible.
    ASSERT_GT(restartedAt, 205) << "a short name leaves the strip to the left first";
}
}  // namespace
