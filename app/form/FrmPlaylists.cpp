// The main form's playlist commands: load (dropped list, command line or dialog) and save.
#include "FormState.h"
#include "PlaylistReader.h"
#include "PlaylistWriter.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinListBox.h"
#include "TextRoutines.h"

void TFrmMain::BtnLoadClick() {
    if (State.DialogOpen) return;  // a waiting DroppedListPath stays for the next load
    std::string path;
    if (!State.DroppedListPath.empty()) {
        path = State.DroppedListPath;
        State.DroppedListPath.clear();
    } else if (State.CommandLineLoad) {
        State.CommandLineLoad = 0;
        if (!State.CommandLineArgs.empty()) path = State.CommandLineArgs.back();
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
    State.TrackList.assign(10, PlayList{});
    bool urlWarned = false;  // one warning however many URLs the list holds
    for (const PlaylistEvent& event : ReadPlaylist(path)) {
        if (event.message == kMsgUrlNotSupported) {
            if (urlWarned) continue;
            urlWarned = true;
        }
        if (event.message >= 0)
            DllMsg(static_cast<std::uint8_t>(event.message));
        else
            AppendTrack(event.track.Name, event.track.Path);
    }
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
    if (!SameTextPrefix(path, "CANC", 4)) WritePlaylist(path, State.TrackList, RowCount());
    State.DialogOpen = 0;
}
