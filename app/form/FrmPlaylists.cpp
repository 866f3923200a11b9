// The main form's playlist commands: load (dropped list, command line or dialog) and save.
#include "Globals.h"
#include "PlaylistReader.h"
#include "PlaylistWriter.h"
#include "TFrmMain.h"
#include "TMciPlayer.h"
#include "TNWK_DLL.h"
#include "TSkinListBox.h"
#include "TextRoutines.h"

void TFrmMain::BtnLoadClick() {
    if (DialogOpen) return;  // a waiting DroppedListPath stays for the next load
    std::string path;
    if (!DroppedListPath.empty()) {
        path = DroppedListPath;
        DroppedListPath.clear();
    } else if (CommandLineLoad) {
        CommandLineLoad = 0;
        if (!CommandLineArgs.empty()) path = CommandLineArgs.back();
    } else {
        DialogOpen = 1;
        const std::string folder = FolderExists(LastListFolder) ? LastListFolder : DefaultFolder();
        path = DllOpenSaveDialog(2, folder);
        if (SameTextPrefix(path, "CANC", 4)) {
            DialogOpen = 0;
            return;
        }
    }

    MP3_List->Items().Clear();
    TrackList.assign(10, PlayList{});
    for (const PlaylistEvent& event : ReadPlaylist(path)) {
        if (event.message >= 0)
            DllMsg(static_cast<std::uint8_t>(event.message));
        else
            AppendTrack(event.track.Name, event.track.Path);
    }
    DialogOpen = 0;

    if (!path.empty()) {
        const auto mode = MediaPlayer->Mode();
        if (mode == 2 || mode == 4) MediaPlayer->Stop();
        LastListFolder = FolderOf(path);
        MP3_List->SelectItem(0, true);
    }
    NotifyStateChanged();
}

void TFrmMain::BtnSaveClick() {
    if (DialogOpen) return;
    if (RowCount() == 0) {
        DllMsg(10);
        return;
    }
    DialogOpen = 1;
    const std::string path = DllOpenSaveDialog(3, DefaultFolder());
    if (!SameTextPrefix(path, "CANC", 4)) WritePlaylist(path, TrackList, RowCount());
    DialogOpen = 0;
}
