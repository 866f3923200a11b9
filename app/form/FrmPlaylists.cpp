// The main form's playlist commands: load (dropped list, command line or dialog) and save.
#include <exception>
#include <new>

#include "DialogScope.h"
#include "FormState.h"
#include "PlaylistReader.h"
#include "PlaylistWriter.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinListBox.h"
#include "TextRoutines.h"

namespace {
// Room reserved per row for the list's text and for a record's name and path while a
// playlist loads. Reserved room that is never written costs no memory, so erring long is
// cheap.
constexpr std::size_t kTypicalNameBytes = 32;
constexpr std::size_t kTypicalRecordBytes = 128;
}  // namespace

void TFrmMain::BtnLoadClick() {
    if (State.DialogOpen) return;  // a waiting DroppedListPath stays for the next load
    if (!State.DroppedListPath.empty()) {
        const std::string path = std::move(State.DroppedListPath);
        State.DroppedListPath.clear();
        LoadPlaylist(path);
        return;
    }
    // Open until the list is read: its boxes run events, and no second load may start.
    const DialogScope dialog(State.DialogOpen);
    const std::string folder =
        FolderExists(State.LastListFolder) ? State.LastListFolder : DefaultFolder();
    const std::string path = DllOpenSaveDialog(DialogKind::LoadPlaylist, folder);
    if (DialogCancelled(path)) return;
    LoadPlaylist(path);
}

void TFrmMain::LoadPlaylist(const std::string& path) {
    MP3_List->Items().Clear();
    State.TrackList.Reset(10);
    MP3_List->Items().BeginUpdate();
    bool whole = false;
    bool urlWarned = false;  // one warning however many URLs the list holds
    try {
        whole = ReadPlaylist(
            path,
            [this, &urlWarned](PlaylistEvent&& event) {
                if (event.message == kMsgUrlNotSupported) {
                    if (urlWarned) return;
                    urlWarned = true;
                }
                if (event.message >= 0)
                    DllMsg(static_cast<std::uint8_t>(event.message));
                else
                    AppendTrack(event.track.Name, event.track.Path);
            },
            [this](std::size_t entries) {
                // Only a hint: without the room the list still loads, growing as it goes.
                try {
                    State.TrackList.Reserve(entries, kTypicalRecordBytes);
                    MP3_List->Items().Reserve(entries, kTypicalNameBytes);
                } catch (const std::bad_alloc&) {
                }
            });
    } catch (const std::exception&) {  // out of memory: no exception leaves a handler
    }
    if (!whole) {  // a list not read to its end is not kept in part
        MP3_List->Items().Clear();
        State.TrackList.Reset(10);
    }
    MP3_List->Items().EndUpdate();

    if (!path.empty()) {
        const auto mode = State.MediaPlayer->Mode();
        if (mode == ModePlaying || mode == ModeSeeking) State.MediaPlayer->Stop();
        State.LastListFolder = FolderOf(path);
        MP3_List->SelectItem(0, true);
    }
    NotifyStateChanged();
}

void TFrmMain::BtnSaveClick() {
    if (State.DialogOpen) return;
    if (RowCount() == 0) {
        DllMsg(CatalogueMessage::NothingToSave);
        return;
    }
    const DialogScope dialog(State.DialogOpen);
    const std::string path = DllOpenSaveDialog(DialogKind::SavePlaylist, DefaultFolder());
    // A path that selects no format writes nothing, by design, and says nothing.
    if (!DialogCancelled(path) && PlaylistFormatForSave(path) != PlaylistFormat::None) {
        if (!WritePlaylist(path, State.TrackList))
            DllMsg(CatalogueMessage::PlaylistNotSaved);
        else if (const std::size_t leftOut = RecordsLeftOut(State.TrackList))
            DllMsgCount(kCountedMsgTracksNotWritten, static_cast<long long>(leftOut));
    }
}
