// The main form's playlist commands: load (dropped list, command line or dialog) and save.
#include <exception>
#include <new>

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
    std::string path;
    if (!State.DroppedListPath.empty()) {
        path = State.DroppedListPath;
        State.DroppedListPath.clear();
    } else if (State.CommandLineLoad) {
        State.CommandLineLoad = 0;
        // Made absolute, so that LastListFolder names the folder wherever the next start runs.
        if (!State.CommandLineArgs.empty()) path = AbsolutePath(State.CommandLineArgs.back());
    } else {
        State.DialogOpen = 1;
        const std::string folder =
            FolderExists(State.LastListFolder) ? State.LastListFolder : DefaultFolder();
        path = DllOpenSaveDialog(2, folder);
        if (SameTextPrefix(path, "CANC", 4)) {
            State.DialogOpen = 0;
            return;
        }
    }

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
    State.DialogOpen = 0;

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
        DllMsg(10);
        return;
    }
    State.DialogOpen = 1;
    const std::string path = DllOpenSaveDialog(3, DefaultFolder());
    // A path that selects no format writes nothing, by design, and says nothing.
    if (!SameTextPrefix(path, "CANC", 4) && PlaylistFormatForSave(path) != PlaylistFormat::None) {
        if (!WritePlaylist(path, State.TrackList))
            DllMsg(kMsgPlaylistNotSaved);
        else if (const std::size_t leftOut = RecordsLeftOut(State.TrackList))
            DllMsgCount(kCountedMsgTracksNotWritten, static_cast<long long>(leftOut));
    }
    State.DialogOpen = 0;
}
