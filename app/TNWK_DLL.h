#pragma once
// The player's only door to the companion library TNWK.dll: every call loads the library,
// calls one export and unloads it again. A missing library is reported with an error box.
#include <cstdint>
#include <string>
#include <vector>

// Shows catalogue message index (0..12) and returns when it is closed.
void DllMsg(std::uint8_t index);

// Shows counted message index (0: tracks left out of a saved playlist) naming count.
constexpr int kCountedMsgTracksNotWritten = 0;
void DllMsgCount(int index, long long count);

// Opens file dialog kind (1 add tracks, 2 load playlist, 3 save playlist) in folder and
// returns its result ("CANC", a full path, or "folder|name1|name2..."), or "" when the
// library could not be loaded.
std::string DllOpenSaveDialog(int kind, const std::string& folder);

// Where the library is looked for, in order: the program's folder, the installed library
// folder, then the system's search by bare name.
std::vector<std::string> CompanionLibrarySearchPaths();

// Replaces the search paths; an empty list restores the usual ones.
void SetCompanionLibrarySearchPathsForTesting(std::vector<std::string> paths);
