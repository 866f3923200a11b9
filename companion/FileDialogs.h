#pragma once
// The player's three file dialogs: 1 add tracks, 2 load playlist, 3 save playlist.
#include <cstddef>

constexpr std::size_t kResultBufferSize = 65000;
constexpr const char* kCancelled = "CANC";

// Shows the dialog of that kind and returns "CANC" (cancelled, failed, unknown kind), one
// full path, or for several files "folder|name1|name2...". The text lives in a buffer of
// this library that the next call overwrites; folder is an 8-bit path or null.
const char* RunOpenSaveDialog(int kind, const char* folder);
