// The main form's ways of adding tracks: the add dialog and files dropped on the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <array>

#include "AudioFileTypes.h"
#include "DialogScope.h"
#include "FormState.h"
#include "PlayList.h"
#include "PlaylistTypes.h"
#include "TFrmMain.h"
#include "TNWK_DLL.h"
#include "TSkinListBox.h"
#include "TextRoutines.h"

void TFrmMain::BtnAddClick() {
    if (State.DialogOpen) return;
    // Stays set until the method returns, the duplicate message included; RunHandovers also puts
    // off its files while it is set.
    const DialogScope dialog(State.DialogOpen);
    const std::string start =
        FolderExists(State.LastAddFolder) ? State.LastAddFolder : DefaultFolder();
    std::string result = DllOpenSaveDialog(DialogKind::AddTracks, start);
    if (DialogCancelled(result)) return;

    std::vector<std::string> paths;
    std::string prefix, folder;
    // Without a '|' the result is one full path. Otherwise the folder comes first and the names
    // follow: "/m|a.ogg|b.ogg" gives the prefix "/m/" and the paths "/m/a.ogg" and "/m/b.ogg".
    const auto bar = result.find('|');
    if (bar == std::string::npos) {
        paths.push_back(result);
        folder = FolderOf(result);
    } else {
        prefix = result.substr(0, bar) + "/";
        std::string rest = result.substr(bar + 1);
        std::size_t from = 0;
        while (from < rest.size()) {
            auto next = rest.find('|', from);
            // The last name has no '|' after it, so it ends with the string; from then passes the
            // size and the loop stops.
            if (next == std::string::npos) next = rest.size();
            paths.push_back(prefix + rest.substr(from, next - from));
            from = next + 1;
        }
    }

    const bool wasEmpty = RowCount() == 0;
    bool duplicate = false;
    for (const std::string& path : paths) {
        if (State.TrackList.HasPath(path))
            duplicate = true;
        else
            AppendTrack(TrackDisplayName(path), path);
    }
    // Told once after the loop, however many files were already listed.
    if (duplicate) DllMsg(CatalogueMessage::DuplicateEntries);
    // Only one of prefix and folder is filled, depending on the form of the result.
    if (!prefix.empty()) State.LastAddFolder = prefix;
    if (!folder.empty()) State.LastAddFolder = folder;
    // Only a list that was empty gets its first row selected; otherwise the selection is left as
    // it was.
    if (wasEmpty) MP3_List->SelectItem(0, true);
    NotifyStateChanged();
}

// Sorts each dropped file by its extension: audio is appended unless already listed, a playlist is
// loaded, and anything else brings up its own message before the loop goes on.
void TFrmMain::WMDropFiles(const std::vector<std::string>& paths) {
    bool duplicate = false;
    for (const std::string& path : paths) {
        const std::string ext = DroppedExtension(path);
        if (IsAudioExtension(ext)) {
            if (State.TrackList.HasPath(path))
                duplicate = true;
            else
                AppendTrack(TrackDisplayName(path), path);
        } else if (PlaylistFormatOfExtension(ext) != PlaylistFormat::None) {
            // BtnLoadClick takes no argument, so the dropped path is handed over through the
            // state.
            State.DroppedListPath = path;
            BtnLoadClick();
        } else {
            DllMsg(CatalogueMessage::UnsupportedFileType);
        }
    }
    if (duplicate) DllMsg(CatalogueMessage::DuplicateEntries);
    NotifyStateChanged();
}

// Qt delivers the later drop only if the drag was accepted here.
void TFrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths;
    // The URL's percent-encoded bytes are the name's own, whatever their encoding.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                                .toStdString());
    event->acceptProposedAction();
    // A drop without local files ends here, with no state change announced.
    if (!paths.empty()) WMDropFiles(paths);
}
