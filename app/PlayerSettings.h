#pragma once
// The player's own settings file, beside the configuration file (whose bytes stay as they
// are): "tunewick.conf", lines of key=value text. Blank lines and lines starting with "#"
// are comments; spaces around keys and values are ignored; the last line of a key counts.
// Keys the player does not know, and every comment, are kept when it writes the file. No Qt.
//   replaygain=auto|track|album|off   ReplayGain: auto (the default) plays album gain while
//                                     the list plays in order and track gain in shuffle
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ReplayGainSetting : std::uint8_t { Auto, Track, Album, Off };

struct PlayerSettings {
    ReplayGainSetting replayGain = ReplayGainSetting::Auto;
};

inline constexpr std::string_view kReplayGainKey = "replaygain";
inline constexpr const char* kPlayerSettingsFileName = "tunewick.conf";
// The words of ReplayGainSetting, as the file and the command line spell them.
inline constexpr const char* kReplayGainWords = "auto, track, album, off";

// "auto", "track", "album" or "off" in any letter case; nullopt for anything else.
std::optional<ReplayGainSetting> ParseReplayGainSetting(std::string_view word);
std::string_view ReplayGainSettingName(ReplayGainSetting setting);

// The settings the text gives; a missing or unreadable value keeps the default.
PlayerSettings ParsePlayerSettings(std::string_view text);
// The text with key set to value: its last line is rewritten in place (earlier lines of the
// key go), or a line is added at the end. Every other line stays as it was.
std::string WithSetting(std::string_view text, std::string_view key, std::string_view value);

// The file beside the configuration file.
std::string PlayerSettingsPath();
// A missing or unreadable file gives the defaults.
PlayerSettings ReadPlayerSettings(const std::string& path);
// Rewrites the file atomically with the ReplayGain setting, creating it (and its folder)
// when missing; false when it cannot be written.
bool StoreReplayGainSetting(const std::string& path, ReplayGainSetting setting);
