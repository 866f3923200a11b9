/*
 * Reads and edits key=value text, keeping the lines it does not know. Lines, KeyOf and ValueOf
 * hand out views into the text, so the text must outlive them. ParsePlayerSettings and WithSetting
 * use the same helpers and therefore agree on what a setting line is and that the last one of a
 * key counts. StoreReplayGainSetting reads the whole file, passes it through WithSetting and
 * writes it back.
 */
#include "PlayerSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <vector>

#include "AtomicFile.h"
#include "Registry.h"

namespace {
constexpr std::uint64_t kMaxSettingsBytes = 1 << 20;
constexpr std::string_view kNewFileHeader =
    "# Tunewick settings: key=value, one a line (see tunewick(1)).\n";

struct Word {
    std::string_view name;
    ReplayGainSetting setting;
};
// Searched by name and by setting. The first entry is also the name given for a setting not found
// here, so "auto" stays in front; a new word belongs in kReplayGainWords too.
constexpr std::array<Word, 4> kWords{{{"auto", ReplayGainSetting::Auto},
                                      {"track", ReplayGainSetting::Track},
                                      {"album", ReplayGainSetting::Album},
                                      {"off", ReplayGainSetting::Off}}};

std::string_view Trim(std::string_view s) {
    // Lines cuts only at '\n', so '\r' must count as blank for CR LF files to read the same.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameWord(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower must not be given a negative char value, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The file's lines without their line ends; a last line without one counts too.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    // "a\n" gives one line and no empty one after it, while "a\n\nb" gives three: "a", "" and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The key of a setting line; nullopt for comments, blank lines and lines without "=".
std::optional<std::string_view> KeyOf(std::string_view line) {
    // Trimmed before the test, so an indented "#" starts a comment as well.
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') return std::nullopt;
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return Trim(trimmed.substr(0, equals));
}

std::string_view ValueOf(std::string_view line) {
    // Cuts at the first "=", like KeyOf, so "a=b=c" has the value "b=c". Meant for lines where
    // KeyOf found a key: without an "=" the sum wraps to 0 and the whole line comes back.
    return Trim(line.substr(line.find('=') + 1));
}
}  // namespace

std::optional<ReplayGainSetting> ParseReplayGainSetting(std::string_view word) {
    for (const Word& w : kWords)
        if (SameWord(word, w.name)) return w.setting;
    return std::nullopt;
}

std::string_view ReplayGainSettingName(ReplayGainSetting setting) {
    for (const Word& w : kWords)
        if (w.setting == setting) return w.name;
    return kWords.front().name;
}

PlayerSettings ParsePlayerSettings(std::string_view text) {
    PlayerSettings settings;
    for (const std::string_view line : Lines(text)) {
        const std::optional<std::string_view> key = KeyOf(line);
        if (!key || !SameWord(*key, kReplayGainKey)) continue;
        // A value the player does not know leaves the default, whatever came before.
        settings.replayGain =
            ParseReplayGainSetting(ValueOf(line)).value_or(ReplayGainSetting::Auto);
    }
    return settings;
}

std::string WithSetting(std::string_view text, std::string_view key, std::string_view value) {
    const std::vector<std::string_view> lines = Lines(text);
    // An index no line has, meaning that the key was not found.
    std::size_t last = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string_view> k = KeyOf(lines[i]);
        if (k && SameWord(*k, key)) last = i;
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string_view> k = KeyOf(lines[i]);
        // For lines "k=1", "# note", "k=2" and key "k", last is 2: the first line is dropped, the
        // comment is copied and the third takes the new value.
        if (i == last) {
            out.append(key).append("=").append(value).append("\n");
        } else if (!k || !SameWord(*k, key)) {
            // Each copied line gets a line end, even a last one that had none, so a setting added
            // below cannot run into it.
            out.append(lines[i]).append("\n");
        }
    }
    if (last == lines.size()) {
        // Only text without a single line gets the header; one blank line is enough to leave it
        // out.
        if (lines.empty()) out.append(kNewFileHeader);
        out.append(key).append("=").append(value).append("\n");
    }
    return out;
}

std::string PlayerSettingsPath() {
    return RegistryFolder() + "/" + kPlayerSettingsFileName;
}

PlayerSettings ReadPlayerSettings(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes, kMaxSettingsBytes)) return {};
    return ParsePlayerSettings(bytes);
}

bool StoreReplayGainSetting(const std::string& path, ReplayGainSetting setting) {
    // Stays empty for a missing file, and WithSetting then begins a new text with the header.
    std::string bytes;
    std::error_code ec;
    // An unreadable file is not replaced: what it holds would be lost.
    if (std::filesystem::exists(path, ec) && !ReadFileBytes(path, bytes, kMaxSettingsBytes))
        return false;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return WriteFileAtomically(path,
                               WithSetting(bytes, kReplayGainKey, ReplayGainSettingName(setting)));
}
