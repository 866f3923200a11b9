#pragma once
// The three playlist formats as the player writes them: 8-bit text, every line ended by
// CR LF. Only records in use (non-empty Name) are written. A record whose Name or Path
// holds a line end is left out: it would break the file into lines that read back as
// other entries.
#include <string>
#include <string_view>

#include "PlayList.h"
#include "PlaylistReader.h"
#include "TrackRecords.h"

// The catalogue message for a save that could not be completed.
inline constexpr int kMsgPlaylistNotSaved = 12;

// By the lowered extension, as the reader takes it: ".twk" and ".twkl" TWK, ".m3u" M3U,
// ".pls" PLS.
PlaylistFormat PlaylistFormatForSave(std::string_view path);

// Records in use that a save leaves out, for their line ends.
std::size_t RecordsLeftOut(const TrackRecords& tracks);

// "File" + record index + " =" + Path for each record in use.
std::string FormatTwk(const TrackRecords& tracks);
// "#EXTM3U", then "#EXTINF:000," + Name and Path for each record in use.
std::string FormatM3u(const TrackRecords& tracks);
// "[playlist]", File/Title/Length lines numbered from 1, "NumberOfEntries=" + the number of
// entries written, "Version=2".
std::string FormatPls(const TrackRecords& tracks);

// Writes tracks in the format of path's extension (atomically). False when the extension
// selects no format (nothing is written) or the file cannot be written.
bool WritePlaylist(const std::string& path, const TrackRecords& tracks);
