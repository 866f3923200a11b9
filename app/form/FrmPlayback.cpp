// The main form's transport logic: play/pause, stop, previous, next, rewind, fast
// forward, double-click, the end of a track, and the volume.
#include <algorithm>
#include <filesystem>

#include "FormState.h"
#include "Glyphs.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinButton.h"
#include "TSkinListBox.h"
#include "TSkinProgressBar.h"
#include "TSkinTrackBar.h"
#include "TTitleStrip.h"

namespace {
// Distance of one rewind or fast-forward step, in milliseconds.
constexpr int kSkipMs = 12000;

// The path's own bytes: names that are not UTF-8 exist too.
bool FileExists(const std::string& path) {
    // With an error code the check does not throw on file system errors. A directory or an
    // unreadable path counts as no file.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// A length of 0 still gives the progress bar a maximum of 1.
int LengthPlusOne(TMciPlayer& player) {
    return static_cast<int>(player.Length()) + 1;
}
}  // namespace

// Loads and starts one row but reports no failure: a caller that needs to know checks DeviceId()
// for 0 afterwards. CurrentTrack, Started and Walk are left to the caller.
void TFrmMain::StartSequence(int record) {
    State.MediaPlayer->FileName = State.TrackPath(record);
    ApplyGainMode();
    State.MediaPlayer->Open();
    State.MediaPlayer->SetTimeFormat(0);
    State.MediaPlayer->Play();
}

// Tries first, then each row FollowingRow names, until a file opens; returns that row, or -1 with
// the device closed. tried is updated in place, so a walk resumed by PassOverFailedRow skips rows
// that already failed. A first of -1 is allowed and just closes the device.
int TFrmMain::OpenPlayable(int first, int from, TrackStep step, std::vector<char>& tried) {
    const int n = RowCount();
    // Bounded by the row count: every pass flags one more row as tried.
    for (int c = first; c >= 0 && c < n && !tried[std::size_t(c)];
         c = FollowingRow(State, n, step, from, c, tried)) {
        tried[std::size_t(c)] = 1;
        State.MediaPlayer->Close();
        StartSequence(c);
        if (State.MediaPlayer->DeviceId() != 0) {
            // A device id does not yet prove that the file plays, as an open can fail late. The
            // walk is kept so that PassOverFailedRow can go on from here by the same rule.
            State.Walk = {FormState::RowWalk::Kind::Step, from, step, tried, {}};
            return c;
        }
    }
    State.MediaPlayer->Close();
    return -1;
}

bool TFrmMain::StartPlayable(int from, TrackStep step) {
    const int n = RowCount();
    std::vector<char> tried(static_cast<std::size_t>(std::max(n, 0)), 0);
    const int first = FollowingRow(State, n, step, from, from, tried);
    // No row to move to: the window is left as it was and nothing is notified, unlike a walk that
    // tried rows and failed.
    if (first < 0) return false;
    return ContinuePlayable(first, from, step, tried);
}

// Shared by a new walk from StartPlayable and one resumed by PassOverFailedRow. Either the opened
// row becomes current, or the window goes idle on the row the walk started from.
bool TFrmMain::ContinuePlayable(int first, int from, TrackStep step, std::vector<char>& tried) {
    const int n = RowCount();
    const int c = OpenPlayable(first, from, step, tried);
    if (c >= 0) {
        ShowStarted(c);
        return true;
    }
    State.CurrentTrack = from;
    ShowIdle();
    // The list may have shrunk since a resumed walk began, so from is checked against the present
    // row count.
    if (from >= 0 && from < n) MP3_List->SelectItem(from, true);
    NotifyStateChanged();
    return false;
}

// Takes the rows in the order given, without FollowingRow. On failure it sends no notification;
// PassOverFailedRow sends one after the call.
bool TFrmMain::StartFirstOpening(const std::vector<int>& rows) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const int row = *it;
        State.MediaPlayer->Close();
        StartSequence(row);
        if (State.MediaPlayer->DeviceId() != 0) {
            // Keeps only the rows not yet tried. With rows 4, 5 and 6, where 4 fails and 5 opens,
            // row 6 remains in case 5 fails late.
            State.Walk = {
                FormState::RowWalk::Kind::Listed, row, TrackStep::Next, {}, {it + 1, rows.end()}};
            ShowStarted(row);
            return true;
        }
    }
    State.MediaPlayer->Close();
    ShowIdle();
    return false;
}

// Started is set before ShowTransport, which picks the button's glyph from it.
void TFrmMain::ShowStarted(int row) {
    State.CurrentTrack = row;
    State.Started = true;
    ShowTransport();
    VolumeChange();
    MP3_List->SelectItem(row, true);
    NotifyStateChanged();
}

// Touches only flags and display; callers close the device beforehand and notify afterwards.
void TFrmMain::ShowIdle() {
    State.PlayingFlag = 0;
    State.Started = false;
    TitleStrip->Restart();
    ShowTransport();
}

// The button and tray caption follow Started, while the window title follows the player's mode.
// The remaining time appears in the title only while playing with the window hidden or minimised.
void TFrmMain::ShowTransport() {
    const QString glyph = GlyphCaption(State.Started ? kGlyphPause : kGlyphPlay);
    if (BtnPlay->Caption() != glyph) BtnPlay->SetCaption(glyph);
    SPop_Play->setText(State.Started ? QStringLiteral("Pause") : QStringLiteral("Play"));

    const auto mode = State.MediaPlayer->Mode();
    if (mode == ModePlaying) {
        const bool shown = isVisible() && !isMinimized();
        SetApplicationTitle(shown ? QStringLiteral("Tunewick")
                                  : QStringLiteral("Time: ") + RemainingTimeText());
    } else if (mode != ModePaused) {
        // Paused, the title keeps the time it showed.
        SetApplicationTitle(QStringLiteral("Tunewick"));
    }
}

void TFrmMain::BtnPlayClick() {
    const int index = ChosenOrMarkedRow();
    if (index < 0) return;

    // The press acts on what the button offered: Pause while started.
    const bool started = State.Started;
    // If the player is paused though the button offers Pause, PauseOrResume runs here and again
    // below, so the press still ends as a pause.
    if (!started && State.MediaPlayer->Mode() == ModePaused)
        State.MediaPlayer->Play();
    else if (started && State.MediaPlayer->Mode() == ModePaused)
        State.MediaPlayer->PauseOrResume();

    // Read again, because the calls above may have changed it.
    const auto mode = State.MediaPlayer->Mode();
    if (State.PlayingFlag == 0 && !started && mode != ModeSeeking && mode != ModePlaying) {
        // A fresh start: the chosen row, or when its file does not open the first one
        // after it that does.
        State.CurrentTrack = index;
        StartSequence(index);
        // An empty tried list is enough: PassOverFailedRow grows it to the row count and flags the
        // failed row. If the file fails at once, OpenPlayable below replaces this walk when it
        // finds another.
        State.Walk = {FormState::RowWalk::Kind::Step, index, TrackStep::Next, {}, {}};
        if (State.MediaPlayer->DeviceId() == 0) {
            const int n = RowCount();
            // At least index + 1 long, so the next line stays in bounds even if index is not below
            // the row count: 3 rows and index 3 give 4 flags.
            std::vector<char> tried(static_cast<std::size_t>(std::max(n, index + 1)), 0);
            tried[std::size_t(index)] = 1;
            const int c = OpenPlayable(FollowingRow(State, n, TrackStep::Next, index, index, tried),
                                       index, TrackStep::Next, tried);
            if (c < 0) {
                ShowIdle();
                VolumeChange();
                NotifyStateChanged();
                return;
            }
            State.CurrentTrack = c;
            MP3_List->SetItemIndex(c);
        }
        Progress->SetMax(LengthPlusOne(*State.MediaPlayer));
    } else if (FileExists(State.MediaPlayer->FileName)) {
        if (index > 0 && RowCount() > 0)
            State.MediaPlayer->FileName = State.TrackPath(index);
        else if (!State.TrackPath(0).empty())
            State.MediaPlayer->FileName = State.TrackPath(0);
        else
            State.MediaPlayer->FileName.clear();
    }

    // Tests started as it was at the press, not State.Started. With an empty FileName neither
    // branch runs and both flags keep their values.
    if (!started && !State.MediaPlayer->FileName.empty()) {
        State.MediaPlayer->Play();
        State.Started = true;
        State.PlayingFlag = 1;
    } else if (!State.MediaPlayer->FileName.empty()) {
        State.MediaPlayer->PauseOrResume();
        State.Started = false;
        State.PlayingFlag = 0;
    }
    ShowTransport();
    VolumeChange();
    NotifyStateChanged();
}

// CurrentTrack is kept, so previous and next still step from the stopped row.
void TFrmMain::BtnStopClick() {
    const auto mode = State.MediaPlayer->Mode();
    if (mode != ModePlaying && mode != ModeSeeking && mode != ModePaused) return;
    State.MediaPlayer->Stop();
    State.MediaPlayer->Close();
    ShowIdle();
    NotifyStateChanged();
}

void TFrmMain::BtnRewindClick() {
    if (State.MediaPlayer->Mode() != ModePlaying || State.TrackName(State.CurrentTrack).empty())
        return;
    const int position = static_cast<int>(State.MediaPlayer->Position());
    // From 15000 it goes back to 3000; at 12000 or less nothing happens, not even a jump to the
    // start.
    if (position > kSkipMs) {
        State.MediaPlayer->Seek(position - kSkipMs);
        State.MediaPlayer->Play();
    }
}

void TFrmMain::BtnFForwardClick() {
    if (State.MediaPlayer->Mode() != ModePlaying || State.TrackName(State.CurrentTrack).empty())
        return;
    const int position = static_cast<int>(State.MediaPlayer->Position());
    // The target must lie before the end. In a track of 200000, position 187999 moves to 199999,
    // while 188000 stays put.
    if (position + kSkipMs < static_cast<int>(State.MediaPlayer->TrackLength(1))) {
        State.MediaPlayer->Seek(position + kSkipMs);
        State.MediaPlayer->Play();
    }
}

// Previous and next move past rows whose file does not open, in their own direction.
void TFrmMain::BtnPrevClick() {
    const int n = RowCount();
    if (n <= 0) return;
    const int c = State.CurrentTrack;
    if (n <= 1) {
        // With a single row previous starts nothing.
        if (const int previous = FollowingRow(State, n, TrackStep::Previous, c, c, {});
            previous >= 0)
            State.CurrentTrack = previous;
        return;
    }
    if (c >= 1 && !State.TrackName(c - 1).empty()) MP3_List->SelectItem(c, false);
    StartPlayable(c, TrackStep::Previous);
}

void TFrmMain::BtnNextClick() {
    if (RowCount() <= 0) return;
    // The old highlight goes first. ShowStarted then selects the new row, or ContinuePlayable
    // selects this one again if the rows it tried all fail.
    MP3_List->SelectItem(State.CurrentTrack, false);
    StartPlayable(State.CurrentTrack, TrackStep::Next);
}

void TFrmMain::MP3_ListDblClick() {
    // Clicks on the arrow strips scroll; they never start a track.
    const int h = MP3_List->height();
    // With a height of 200, y from 1 to 10 and from 190 to 199 is ignored. The position is the
    // last one MP3_ListMouseMove stored.
    if ((State.ListMouseY > 0 && State.ListMouseY < 11) ||
        (State.ListMouseY > h - 11 && State.ListMouseY < h))
        return;

    const auto mode = State.MediaPlayer->Mode();
    if (mode == ModePlaying || mode == ModeSeeking) State.MediaPlayer->Stop();

    const int n = RowCount();
    const int index = ChosenOrMarkedRow();
    if (n == 0 || index < 0 || index > n - 1) return;

    // The chosen row's own record plays, whatever other records share its name.
    if (!FileExists(std::string(State.TrackPath(index)))) {
        DllMsg(CatalogueMessage::MissingFile);
        BtnRemClick();
    } else {
        State.CurrentTrack = index;
        State.MediaPlayer->Close();
        StartSequence(index);
        // No walk for a row picked by hand: if its file fails late, PassOverFailedRow goes idle
        // instead of moving to another row.
        State.Walk = {};
        Progress->SetMax(LengthPlusOne(*State.MediaPlayer));
        State.Started = true;
        TitleStrip->Restart();
        ShowTransport();
    }
    VolumeChange();
    NotifyStateChanged();
}

// Acts only when the player is playing and its position has reached the track's length, so a
// notification that arrives mid-track changes nothing.
void TFrmMain::TrackEndNotify() {
    // A file still opening stands at 0 of 0 without having ended.
    if (State.MediaPlayer->Opening() || State.MediaPlayer->Mode() != ModePlaying ||
        State.MediaPlayer->Position() < State.MediaPlayer->TrackLength(1))
        return;
    // The cued track already plays on from the end: the window follows it.
    if (AdoptCue()) return;
    // Has to come after AdoptCue, because stopping first would cut off the cued track.
    State.MediaPlayer->Stop();
    State.MediaPlayer->Close();
    State.Started = false;
    ShowTransport();
    const int c = State.CurrentTrack;
    MP3_List->SelectItem(c, false);
    // An emptied list has nothing to move on to.
    if (RowCount() <= 0) {
        NotifyStateChanged();
        return;
    }
    // StartPlayable may return false without having tried a row, and then it has notified nobody,
    // so that is done here.
    if (!StartPlayable(c, TrackStep::AfterEnd)) NotifyStateChanged();
}

void TFrmMain::VolumeChange() {
    // Turns the bar around: position 0 gives 1000, 3 gives 700 and 10 gives 0.
    State.MediaPlayer->SetVolume(static_cast<std::int16_t>(1000 - 100 * Volume->Position()));
    SyncVolumeMenu();
    NotifyStateChanged();
}

void TFrmMain::SyncVolumeMenu() {
    const int p = Volume->Position();
    // Mute is the default and covers 10 as well as any position outside the three bands.
    QAction* item = Vol_Mute;
    if (p >= 0 && p <= 3)
        item = Vol_High;
    else if (p >= 4 && p <= 7)
        item = Vol_Med;
    else if (p >= 8 && p <= 9)
        item = Vol_Low;
    item->setChecked(true);
}

// Sets the loudest position of the chosen band, 0, 4 or 8, or 10 for mute, which SyncVolumeMenu
// maps back to the same item.
void TFrmMain::Vol_AllClick(QAction* sender) {
    if (!sender) return;
    sender->setChecked(true);
    const QString name = sender->objectName();
    if (name == "Vol_High")
        Volume->SetPosition(0);
    else if (name == "Vol_Med")
        Volume->SetPosition(4);
    else if (name == "Vol_Low")
        Volume->SetPosition(8);
    else if (name == "Vol_Mute")
        Volume->SetPosition(10);
}
