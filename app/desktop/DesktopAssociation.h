#pragma once
// The desktop's file association for the player's playlists: a shared-mime-info type for
// the extension, a desktop entry that opens such files with the program, the user's
// default-application choice, and a refresh of the desktop's caches.
#include <string>

inline constexpr const char* kPlaylistMimeType = "application/x-tunewick-playlist";
inline constexpr const char* kDesktopId = TW_APP_ID ".desktop";
// Every type the desktop entry offers the player for: its own playlists, M3U and PLS.
inline constexpr const char* kPlayerMimeTypes =
    "application/x-tunewick-playlist;audio/x-mpegurl;application/vnd.apple.mpegurl;"
    "audio/x-scpls;";

// The program path as one Exec argument, ready to stand in a desktop file: quoted by the
// Desktop Entry rules, then string-escaped, with '%' doubled.
std::string QuoteExecArgument(const std::string& arg);

// $XDG_DATA_HOME/mime/packages/tunewick-<ext>.xml with a glob "*.<ext>". False for an
// extension that is not plain letters and digits, or when the file cannot be written.
bool WriteMimePackage(const std::string& ext);

// $XDG_DATA_HOME/applications/<kDesktopId> running programPath with the opened file.
bool WriteDesktopEntry(const std::string& programPath);

// Sets mimeType=desktopId under [Default Applications] of $XDG_CONFIG_HOME/mimeapps.list,
// keeping every other line of the file.
bool SetDefaultApplication(const std::string& mimeType, const std::string& desktopId);

// Runs update-mime-database and update-desktop-database on the user's folders when the
// tools exist; waits a bounded time and ignores their failures.
void RefreshDesktopDatabases();

// All of the above for one extension and program.
void RegisterDesktopAssociation(const std::string& ext, const std::string& programPath);

// $XDG_DATA_HOME and $XDG_CONFIG_HOME (with their usual fallbacks).
std::string UserDataFolder();
std::string UserConfigFolder();
