/*
 * Converts the configuration between file bytes, an ordered list of actions and a settings struct.
 * ReadConfigFile fetches the bytes and ParseConfig turns each recognised line into one action;
 * WriteConfigFile saves the text that FormatConfig builds. The two directions are tied together by
 * character positions: a key must be written so that its value starts where ParseConfig cuts it
 * out, as "VOL=" does for position 5.
 */
#include "ConfigFormat.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "AtomicFile.h"
#include "TextLines.h"
#include "TextRoutines.h"

namespace {

// Characters first (1-based) to last of line, cut at its end.
std::string_view Chars(std::string_view line, std::size_t first, std::size_t last) {
    // Keeps substr from throwing on a line that ends before the value starts.
    if (first > line.size()) return {};
    // Both ends are included, so 5 to 7 of "VOL=128" is the three characters "128".
    return line.substr(first - 1, last - first + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool ConfigBoolean(std::string_view value) {
    if (value.size() == 4 && SameTextPrefix(value, "True", 4)) return true;
    if (value.size() == 5 && SameTextPrefix(value, "False", 5)) return false;
    // A decimal number, possibly signed, with a fraction, and blanks around it.
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    // The sign has no effect, since only zero or not zero matters: "-1" is true and "-0" is false.
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    bool digits = false, nonZero = false, point = false;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (IsDigit(c)) {
            digits = true;
            nonZero = nonZero || c != '0';
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    while (i < value.size() && value[i] == ' ') ++i;
    // All the text must have been used up: "0.5" is true, but "1x" and "1.2.3" stop the loop early
    // and are false.
    return digits && i == value.size() && nonZero;
}

std::vector<ConfigAction> ParseConfig(std::string_view bytes) {
    std::vector<ConfigAction> actions;
    for (const std::string_view line : SplitLines(bytes)) {
        // Order matters where prefixes overlap: a "THEME=" line also starts with "T", so it must
        // meet the "TH" test first or it would switch the tray on.
        if (SameTextPrefix(line, "LOF=", 4)) {
            actions.push_back({ConfigAction::AddFolder, std::string(Chars(line, 5, 5 + 34995))});
        } else if (SameTextPrefix(line, "LOF2", 4)) {
            actions.push_back({ConfigAction::ListFolder, std::string(Chars(line, 6, 6 + 34994))});
        } else if (SameTextPrefix(line, "V", 1)) {
            actions.push_back({ConfigAction::Volume, {}, StrToByteValue(Chars(line, 5, 7))});
        } else if (SameTextPrefix(line, "H", 1)) {
            actions.push_back({ConfigAction::Hint, {}, ConfigBoolean(Chars(line, 6, 11)) ? 1 : 0});
        } else if (SameTextPrefix(line, "TH", 2)) {
            actions.push_back({ConfigAction::Theme, {}, StrToByteValue(Chars(line, 7, 8))});
        } else if (SameTextPrefix(line, "T", 1)) {
            actions.push_back({ConfigAction::Tray, {}, 1});
        } else if (SameTextPrefix(line, "S", 1)) {
            actions.push_back({ConfigAction::StartMsg, {}, 1});
        }
    }
    return actions;
}

ConfigFileState ReadConfigFile(const std::string& path, std::vector<ConfigAction>& actions) {
    // Cleared before any return, so a missing or unreadable file leaves no actions from an earlier
    // call.
    actions.clear();
    struct stat st {};
    // Other stat errors go on to the read, whose failure gives Unreadable instead of Missing.
    if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return ConfigFileState::Missing;
    std::string bytes;
    if (!ReadFileBytes(path, bytes, kMaxConfigBytes)) return ConfigFileState::Unreadable;
    actions = ParseConfig(bytes);
    return ConfigFileState::Read;
}

std::string FormatConfig(const ConfigSettings& settings, const std::string& defaultFolder) {
    // A line end inside a folder would split its line into others (a stray "S..." line
    // starts the first-run action), so such a folder is not kept, like an empty one.
    const auto folder = [&](const std::string& f) {
        return f.empty() || f.find_first_of("\r\n") != f.npos ? defaultFolder : f;
    };
    std::string out;
    const auto line = [&out](std::string_view a, std::string_view b = {}) {
        out.append(a).append(b).append("\r\n");
    };
    line("LOF=", folder(settings.LastAddFolder));
    line("LOF2=", folder(settings.LastListFolder));
    line("VOL=", IntToDecimal(settings.Volume));
    line("HINT=", settings.ShowHint ? "-1" : "0");
    // ParseConfig switches the tray on whatever the value, so "TRAY=0" would read back as on; off
    // is written by leaving the line out.
    if (settings.MinToTray) line("TRAY=1");
    line("THEME=", IntToDecimal(settings.ThemeIndex));
    line("");
    // Begins with a slash, which no prefix in ParseConfig matches, so the "STARTMSG=1" inside it
    // has no effect when read back.
    line("// Don't forget to use 'STARTMSG=1' on new builds.");
    return out;
}

bool WriteConfigFile(const std::string& path, const ConfigSettings& settings,
                     const std::string& defaultFolder) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        // With ec, a file system error does not throw; the result returned is that of the write
        // alone.
        std::filesystem::create_directories(parent, ec);
    }
    return WriteFileAtomically(path, FormatConfig(settings, defaultFolder));
}
