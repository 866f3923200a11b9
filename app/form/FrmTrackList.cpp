// The main form's track-list operations: records and rows kept in step (record k is row k).
#include <QCursor>
#include <algorithm>

#include "FormState.h"
#include "PlayList.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TSkinListBox.h"

int TFrmMain::RowCount() const {
    return MP3_List->Items().Count();
}

void TFrmMain::AppendTrack(std::string_view name, std::string_view path) {
    const int n = RowCount();
    // Grow by exactly one record when fewer than two free records are left.
    if (State.TrackList.size() <= static_cast<std::size_t>(n) + 1) State.TrackList.AddFree();
    const std::string_view stored = WholeCharacterPrefix(name, kMaxTrackNameLength);
    State.TrackList.Set(static_cast<std::size_t>(n), stored, path);
    // The row shows the name's bytes as the locale (UTF-8) reads them.
    MP3_List->Items().AddUtf8(stored);
}

void TFrmMain::BtnRemClick() {
    const int rows = RowCount();
    const int saved = MP3_List->ItemIndex();
    if (rows == 0 || saved < 0 || saved > rows - 1) return;
    // The chosen row's own record is removed, never a same-named one elsewhere.
    bool removedPlaying = false;
    if (State.MediaPlayer->Mode() == ModePlaying && State.CurrentTrack == saved) {
        State.MediaPlayer->Stop();
        State.MediaPlayer->Close();
        State.Started = false;
        ShowTransport();
        removedPlaying = true;
    }
    // Rows after it move up: a walk over them no longer holds.
    State.Walk = {};
    // Compacting keeps the array's length: the record leaves, a free one joins the end.
    State.TrackList.Erase(static_cast<std::size_t>(saved));
    State.TrackList.AddFree();
    MP3_List->Items().Delete(saved);
    if (saved < RowCount()) {
        MP3_List->SelectItem(saved, true);
        MP3_List->SetItemIndex(saved);
    } else {
        if (saved >= 1) MP3_List->SelectItem(saved - 1, true);
        MP3_List->SetItemIndex(saved - 1);
    }
    // The current track follows the music: only the removal of its own row moves it.
    if (removedPlaying || State.CurrentTrack == saved)
        State.CurrentTrack = MP3_List->ItemIndex();
    else if (saved < State.CurrentTrack)
        --State.CurrentTrack;

    if (removedPlaying) {
        State.MediaPlayer->FileName = State.TrackPath(std::max(State.CurrentTrack, 0));
        State.MediaPlayer->Open();
        State.MediaPlayer->SetTimeFormat(0);
        State.MediaPlayer->Play();
        VolumeChange();
    }
    NotifyStateChanged();
}

int TFrmMain::ChosenOrMarkedRow() {
    if (MP3_List->ItemIndex() >= 0) return MP3_List->ItemIndex();
    const int n = RowCount();
    if (n == 0) return -1;
    int marked = 0;
    while (marked < n && !MP3_List->IsSelected(marked)) ++marked;
    MP3_List->SetItemIndex(marked < n ? marked : 0);
    return MP3_List->ItemIndex();
}

void TFrmMain::ClearTrackList() {
    if (State.MediaPlayer->Mode() == ModePlaying) State.MediaPlayer->Stop();
    State.Started = false;
    ShowTransport();
    State.TrackList.Reset(10);
    State.Walk = {};
    MP3_List->Items().Clear();
    NotifyStateChanged();
}

void TFrmMain::MP3_ListMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::RightButton) PPop->popup(QCursor::pos());
}

void TFrmMain::OpenListMenu() {
    // Just below the row the keyboard stands on, or at the first slot of an empty list.
    const TRect row = MP3_List->ItemRect(MP3_List->FocusRow());
    const QPoint at = row.Width() > 0 ? QPoint(row.Left, row.Bottom) : QPoint(3, 13);
    PPop->popup(MP3_List->mapToGlobal(at));
}
