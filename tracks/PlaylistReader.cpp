#include "PlaylistReader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "AtomicFile.h"
#include "TextLines.h"
#include "TextRoutines.h"

namespace {

constexpr std::size_t kTwkLastChar = 32002;  // a TWK path ends at this character of its line
constexpr std::size_t kPlsLastChar = 262;    // likewise a PLS path
constexpr std::size_t kPlsRelativeMax = 255;

PlaylistEvent Track(std::string name, std::string path) {
    return PlaylistEvent{-1, MakeTrack(std::move(name), std::move(path))};
}

PlaylistEvent Message(int index) {
    return PlaylistEvent{index, {}};
}

bool HoldsUrl(std::string_view line) {
    return PosFrom("http://", line, 1) > 0;
}

// 0-based index of the first '=' of line, or npos.
std::size_t FirstEquals(std::string_view line) {
    return line.find('=');
}

// Whether line is the entry key ("File" + n): the text before its first '=' is a non-empty,
// case-insensitive prefix of that key; a line without '=' must be the whole key.
bool IsExpectedPlsEntry(std::string_view line, std::string_view key) {
    const std::size_t eq = FirstEquals(line);
    if (eq == std::string_view::npos)
        return line.size() == key.size() && SameTextPrefix(line, key, std::ptrdiff_t(key.size()));
    const std::string_view before = line.substr(0, eq);
    return !before.empty() && before.size() <= key.size() &&
           SameTextPrefix(before, key, std::ptrdiff_t(before.size()));
}

PlaylistEvent PlsTrack(std::string_view line, std::string_view folder) {
    const std::size_t eq = FirstEquals(line);
    const std::size_t from = eq == std::string_view::npos ? 0 : eq + 1;  // 0-based
    const std::string_view after = line.substr(std::min(from, line.size()));
    const std::string_view capped =
        from < kPlsLastChar ? after.substr(0, kPlsLastChar - from) : std::string_view();
    std::string path;
    if (!capped.empty() && capped.front() == '/') {
        path = std::string(capped);
    } else {
        path.reserve(folder.size() + kPlsRelativeMax);
        path.append(folder).append(capped.substr(0, kPlsRelativeMax));
    }
    std::string name;
    if (line.find('/') != std::string_view::npos) {
        name = TrackDisplayName(line);
    } else {
        name = " ";
        if (after.size() > 2) name.append(after.substr(0, after.size() - 2));
    }
    return Track(std::move(name), std::move(path));
}

}  // namespace

PlaylistFormat PlaylistFormatForLoad(std::string_view path) {
    const std::string ext = LowerAscii(ExtensionOf(path));
    if (ext == ".twk" || ext == ".twkl") return PlaylistFormat::Twk;
    if (ext == ".m3u") return PlaylistFormat::M3u;
    if (ext == ".pls") return PlaylistFormat::Pls;
    return PlaylistFormat::None;
}

std::vector<PlaylistEvent> ReadPlaylist(const std::string& path) {
    const PlaylistFormat format = PlaylistFormatForLoad(path);
    if (format == PlaylistFormat::None) return {};
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    switch (format) {
        case PlaylistFormat::Twk:
            return ParseTwk(bytes);
        case PlaylistFormat::M3u:
            return ParseM3u(bytes, FolderOf(path));
        case PlaylistFormat::Pls:
            return ParsePls(bytes, FolderOf(path));
        case PlaylistFormat::None:
            break;
    }
    return {};
}

std::vector<PlaylistEvent> ParseTwk(std::string_view bytes) {
    std::vector<PlaylistEvent> events;
    for (const std::string_view line : SplitLines(bytes)) {
        if (!SameTextPrefix(line, "File", 4)) continue;
        // Without '=' the path is taken from the line's first character.
        const std::size_t eq = FirstEquals(line);
        const std::size_t from = eq == std::string_view::npos ? 0 : eq + 1;
        const std::string_view path =
            from < kTwkLastChar ? line.substr(from, kTwkLastChar - from) : std::string_view();
        events.push_back(Track(TrackDisplayName(line), std::string(path)));
    }
    return events;
}

std::vector<PlaylistEvent> ParseM3u(std::string_view bytes, std::string_view folder) {
    std::vector<PlaylistEvent> events;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!SameTextPrefix(lines[i], "#EXTINF", 7)) continue;
        // The path line; past the end of the file it reads as an empty line.
        const std::string_view entry = ++i < lines.size() ? lines[i] : std::string_view();
        if (HoldsUrl(entry)) {
            events.push_back(Message(kMsgUrlNotSupported));
            continue;
        }
        std::string path;
        if (entry.empty() || entry.front() != '/') {
            path.reserve(folder.size() + entry.size());
            path = folder;
        }
        path.append(entry);
        events.push_back(Track(TrackDisplayName(entry), std::move(path)));
    }
    return events;
}

std::vector<PlaylistEvent> ParsePls(std::string_view bytes, std::string_view folder) {
    std::vector<PlaylistEvent> events;
    const std::vector<std::string_view> lines = SplitLines(bytes);
    std::int32_t n = 1;
    bool valid = false;
    for (const std::string_view line : lines)
        if (SameTextPrefix(line, "NumberOfEntries", 15)) {
            valid = true;
            break;
        }
    if (!valid) {
        events.push_back(Message(kMsgInvalidPls));
        n = 0;
    }
    std::string key = "File" + IntToDecimal(n);
    const auto next = [&] { key = "File" + IntToDecimal(++n); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (HoldsUrl(line)) {
            events.push_back(Message(kMsgUrlNotSupported));
            if (IsExpectedPlsEntry(line, key)) next();
            // The line after a URL is taken in its place, untested for a URL.
            line = ++i < lines.size() ? lines[i] : std::string_view();
        }
        if (!IsExpectedPlsEntry(line, key)) continue;
        events.push_back(PlsTrack(line, folder));
        next();
    }
    return events;
}
