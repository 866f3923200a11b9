#pragma once
// The playlist files the player reads and writes: one row per extension. The form, the
// readers, the writers and the file dialogs all go by this table.
#include <array>
#include <string_view>

enum class PlaylistFormat { None, Twk, M3u, Pls };

struct PlaylistType {
    std::string_view extension;  // with its dot, lower case
    PlaylistFormat format;
    std::string_view saveFilter;  // the save dialog's name for it; empty: not offered there
};

// In the order the dialogs list them.
inline constexpr std::array<PlaylistType, 4> kPlaylistTypes{{
    {".twkl", PlaylistFormat::Twk, {}},
    {".twk", PlaylistFormat::Twk, "TWK format"},
    {".m3u", PlaylistFormat::M3u, "M3U Format"},
    {".pls", PlaylistFormat::Pls, "PLS Format"},
}};

// The format of an extension (dot included), compared exactly; None for any other.
constexpr PlaylistFormat PlaylistFormatOfExtension(std::string_view ext) {
    for (const PlaylistType& type : kPlaylistTypes)
        if (type.extension == ext) return type.format;
    return PlaylistFormat::None;
}
