#pragma once
// The three playlist formats as the player reads them. A reader turns lines into an
// ordered stream of events: a catalogue message to show at that point, or a track to
// append. Events are handed over one at a time, so a list is never held twice.
// The parse functions are pure (no file access, no global state).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"
#include "PlayList.h"
#include "PlaylistTypes.h"

// Catalogue messages a reader reports.
inline constexpr int kMsgUrlNotSupported = 1;
inline constexpr int kMsgInvalidPls = 2;

// A playlist file larger than this is not read (it is taken as unreadable).
inline constexpr std::uint64_t kMaxPlaylistBytes = 512ull << 20;

struct PlaylistEvent {
    int message = -1;  // >= 0: show catalogue message `message`; otherwise append `track`
    PlayList track;
};

using PlaylistSink = std::function<void(PlaylistEvent&&)>;

// By the lowered extension: ".twk" and ".twkl" TWK, ".m3u" M3U, ".pls" PLS.
PlaylistFormat PlaylistFormatForLoad(std::string_view path);

// Reads the file at path in the format of its extension, handing each event to sink.
// False, with no event, for a missing file, a directory or other non-regular file, a file
// over kMaxPlaylistBytes or an unknown extension; false too when reading fails part way
// (the events already handed over then stand for a list that was not read whole).
// When reserve is given, a first pass counts the lines that may each give a track, and
// reserve gets that bound before the first event (so a long list is stored without the
// copies of a growing array).
bool ReadPlaylist(const std::string& path, const PlaylistSink& sink,
                  const std::function<void(std::size_t)>& reserve = {});
// The same, collected.
std::vector<PlaylistEvent> ReadPlaylist(const std::string& path);

// folder is the playlist's folder with its trailing '/', prefixed to relative entries.
// PLS reads its lines twice (Rewind).
void ParseTwk(LineReader& lines, const PlaylistSink& sink);
void ParseM3u(LineReader& lines, std::string_view folder, const PlaylistSink& sink);
void ParsePls(LineReader& lines, std::string_view folder, const PlaylistSink& sink);

// Over bytes held in memory, collected.
std::vector<PlaylistEvent> ParseTwk(std::string_view bytes);
std::vector<PlaylistEvent> ParseM3u(std::string_view bytes, std::string_view folder);
std::vector<PlaylistEvent> ParsePls(std::string_view bytes, std::string_view folder);
