#pragma once
// The three playlist formats as the player reads them. A reader turns bytes into an
// ordered list of events: a catalogue message to show at that point, or a track to append.
// The parse functions are pure (no file access, no global state).
#include <string>
#include <string_view>
#include <vector>

#include "PlayList.h"

enum class PlaylistFormat { None, Twk, M3u, Pls };

// Catalogue messages a reader reports.
inline constexpr int kMsgUrlNotSupported = 1;
inline constexpr int kMsgInvalidPls = 2;

struct PlaylistEvent {
    int message = -1;  // >= 0: show catalogue message `message`; otherwise append `track`
    PlayList track;
};

// By the lowered extension: ".twk" and ".twkl" TWK, ".m3u" M3U, ".pls" PLS.
PlaylistFormat PlaylistFormatForLoad(std::string_view path);

// Reads the file at path in the format of its extension. A missing or unreadable file, a
// directory or an unknown extension gives no events.
std::vector<PlaylistEvent> ReadPlaylist(const std::string& path);

// folder is the playlist's folder with its trailing '/', prefixed to relative entries.
std::vector<PlaylistEvent> ParseTwk(std::string_view bytes);
std::vector<PlaylistEvent> ParseM3u(std::string_view bytes, std::string_view folder);
std::vector<PlaylistEvent> ParsePls(std::string_view bytes, std::string_view folder);
