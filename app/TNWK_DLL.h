#pragma once
// The player's only door to the companion library TNWK.dll: every call loads the library,
// calls one export and unloads it again. A missing library is reported with an error box.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The library's boxes, by their index in its catalogue. The playlist readers and writers
// report by the same numbers (PlaylistReader.h, PlaylistWriter.h).
enum class CatalogueMessage : std::uint8_t {
    DuplicateEntries = 0,
    UrlNotSupported = 1,
    InvalidPls = 2,
    MissingFile = 3,
    NoConfigurationFile = 4,
    ReadTheHelpFirst = 5,
    OggRegistered = 6,
    About = 7,
    UnsupportedFileType = 8,
    OggNotRegistered = 9,
    NothingToSave = 10,
    ReceiverNotFound = 11,
    PlaylistNotSaved = 12,
};

// Shows catalogue message index (0..12) and returns when it is closed.
void DllMsg(std::uint8_t index);
inline void DllMsg(CatalogueMessage message) {
    DllMsg(static_cast<std::uint8_t>(message));
}

// Shows counted message index (0: tracks left out of a saved playlist) naming count.
constexpr int kCountedMsgTracksNotWritten = 0;
void DllMsgCount(int index, long long count);

// The library's file dialogs.
enum class DialogKind : int {
    AddTracks = 1,     // one or more audio files
    LoadPlaylist = 2,  // one playlist to read
    SavePlaylist = 3,  // a playlist to write
};

// What a dialog answers when it was cancelled or failed (its result starts with it, in
// any case).
inline constexpr std::string_view kDialogCancelled = "CANC";
bool DialogCancelled(const std::string& result);

// Opens a file dialog of that kind in folder and returns its result (kDialogCancelled, a
// full path, or "folder|name1|name2..."), or "" when the library could not be loaded.
std::string DllOpenSaveDialog(int kind, const std::string& folder);
inline std::string DllOpenSaveDialog(DialogKind kind, const std::string& folder) {
    return DllOpenSaveDialog(static_cast<int>(kind), folder);
}

// Where the library is looked for, in order: the program's folder, the installed library
// folder, then the system's search by bare name.
std::vector<std::string> CompanionLibrarySearchPaths();

// Replaces the search paths; an empty list restores the usual ones.
void SetCompanionLibrarySearchPathsForTesting(std::vector<std::string> paths);
