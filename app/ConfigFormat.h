#pragma once
// The configuration file: lines of 8-bit text recognised by a case-insensitive prefix,
// values taken by character position. Reading gives the lines' effects as an ordered list
// of actions for the form to apply; writing gives the whole file. No Qt, no widgets.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ConfigAction {
    enum Kind {
        AddFolder,   // "LOF=": text is the folder
        ListFolder,  // "LOF2": text is the folder
        Volume,      // "V": value is the raw byte value (the volume bar clamps it)
        Hint,        // "H": value 1 (hints on) or 0
        Theme,       // "TH": value is the raw byte value (only 0 to 4 name a theme)
        Tray,        // "T": the tray option goes on, whatever follows
        StartMsg,    // "S": the first-run action
    };
    Kind kind;
    std::string text;
    int value = 0;
};

// The settings the file keeps.
struct ConfigSettings {
    std::string LastAddFolder;
    std::string LastListFolder;
    int Volume = 0;
    bool ShowHint = true;
    bool MinToTray = false;
    int ThemeIndex = 0;
};

enum class ConfigFileState { Missing, Unreadable, Read };

// A configuration file larger than this is not read (it is taken as unreadable).
inline constexpr std::uint64_t kMaxConfigBytes = 1 << 20;

// A boolean value: a number (true when not zero) or "True"/"False" in any case. Any other
// text is taken as false.
bool ConfigBoolean(std::string_view value);

std::vector<ConfigAction> ParseConfig(std::string_view bytes);

// Missing: no file at path (the caller shows its message). Unreadable: a file that
// cannot be read or is over kMaxConfigBytes (nothing to apply, nothing to show). Read: actions
// holds the file's.
ConfigFileState ReadConfigFile(const std::string& path, std::vector<ConfigAction>& actions);

// The whole file, lines ended by CR LF. An empty folder, or one holding a line end, is
// written as defaultFolder. The first-run line is never written.
std::string FormatConfig(const ConfigSettings& settings, const std::string& defaultFolder);

// Writes FormatConfig's text atomically, creating the file's folder when missing.
bool WriteConfigFile(const std::string& path, const ConfigSettings& settings,
                     const std::string& defaultFolder);
