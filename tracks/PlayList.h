#pragma once
// One track of the track list, and the helpers that name tracks and read their paths.
// Paths are native: '/' separates folders; a folder "with its trailing separator" ends in '/'.
#include <cstddef>
#include <string>
#include <string_view>

struct PlayList {
    std::string Name;  // display name, also the row text; at most kMaxTrackNameLength bytes
    std::string Path;  // full path of the audio file
};

inline constexpr std::size_t kMaxTrackNameLength = 100;

// A record as stored: the name cut to at most kMaxTrackNameLength bytes, on a character
// boundary (WholeCharacterPrefix).
PlayList MakeTrack(std::string name, std::string path);

// The longest prefix of text of at most maxBytes that ends on a whole UTF-8 character.
// A byte that is not part of a well-formed sequence counts as a character of its own, so
// names in other encodings are cut at maxBytes.
std::string_view WholeCharacterPrefix(std::string_view text, std::size_t maxBytes);

// The text after the last '/' of path; the whole path when it has none. (':' is an
// ordinary character in a file name.)
std::string_view FileNamePart(std::string_view path);

// The path up to and including its last '/'; empty when it has none.
std::string FolderOf(std::string_view path);

// path when it is absolute (begins with '/') or empty; otherwise the current folder joined
// with path, any leading "./" dropped.
std::string AbsolutePath(std::string_view path);

// From the last '.' of the file-name part, dot included; empty when that part has no '.'.
std::string ExtensionOf(std::string_view path);

std::string LowerAscii(std::string_view text);

// A blank followed by the file-name part less its last three characters (just the blank
// when that part has three characters or fewer). Not cut: MakeTrack cuts when storing.
std::string TrackDisplayName(std::string_view path);
