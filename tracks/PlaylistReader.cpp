#include "PlaylistReader.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "FileLineReader.h"
#include "TextLineReader.h"
#include "TextRoutines.h"

namespace {

constexpr std::size_t kTwkLastChar = 32002;  // a TWK path ends at this character of its line

PlaylistEvent Track(std::string name, std::string path) {
    return PlaylistEvent{-1, MakeTrack(std::move(name), std::move(path))};
}

PlaylistEvent Message(int index) {
    return PlaylistEvent{index, {}};
}

bool HoldsUrl(std::string_view line) {
    return PosFrom("http://", line, 1) > 0;
}

// Whether line is the entry key ("File" + n): the text before its first '=' is a non-empty,
// case-insensitive prefix of that key; a line without '=' must be the whole key.
bool IsExpectedPlsEntry(std::string_view line, std::string_view key) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return line.size() == key.size() && SameTextPrefix(line, key, std::ptrdiff_t(key.size()));
    const std::string_view before = line.substr(0, eq);
    return !before.empty() && before.size() <= key.size() &&
           SameTextPrefix(before, key, std::ptrdiff_t(before.size()));
}

// The entry's path is the whole rest of its line: the writer writes it whole.
PlaylistEvent PlsTrack(std::string_view line, std::string_view folder) {
    const std::size_t eq = line.find('=');
    const std::string_view after = eq == std::string_view::npos ? line : line.substr(eq + 1);
    std::string path;
    if (after.empty() || after.front() != '/') {
        path.reserve(folder.size() + after.size());
        path = folder;
    }
    path.append(after);
    std::string name;
    if (line.find('/') != std::string_view::npos) {
        name = TrackDisplayName(line);
    } else {
        name = " ";
        if (after.size() > 2) name.append(after.substr(0, after.size() - 2));
    }
    return Track(std::move(name), std::move(path));
}

// An upper bound of the tracks in lines: each track comes from a line that begins with
// "File" (TWK), "#EXTINF" (M3U), or with a prefix of "File" + n, so an 'F' (PLS).
std::size_t CountEntryLines(LineReader& lines, PlaylistFormat format) {
    std::size_t n = 0;
    for (std::string_view line; lines.Next(line);) {
        switch (format) {
            case PlaylistFormat::Twk:
                n += SameTextPrefix(line, "File", 4);
                break;
            case PlaylistFormat::M3u:
                n += SameTextPrefix(line, "#EXTINF", 7);
                break;
            case PlaylistFormat::Pls:
                n += !line.empty() && (line.front() == 'F' || line.front() == 'f');
                break;
            case PlaylistFormat::None:
                break;
        }
    }
    return n;
}

std::vector<PlaylistEvent> Collect(const std::function<void(const PlaylistSink&)>& parse) {
    std::vector<PlaylistEvent> events;
    parse([&events](PlaylistEvent&& e) { events.push_back(std::move(e)); });
    return events;
}

}  // namespace

PlaylistFormat PlaylistFormatForLoad(std::string_view path) {
    return PlaylistFormatOfExtension(LowerAscii(ExtensionOf(path)));
}

bool ReadPlaylist(const std::string& path, const PlaylistSink& sink,
                  const std::function<void(std::size_t)>& reserve) {
    const PlaylistFormat format = PlaylistFormatForLoad(path);
    if (format == PlaylistFormat::None) return false;
    FileLineReader lines(path, kMaxPlaylistBytes);
    if (!lines.IsOpen()) return false;
    if (reserve) {
        const std::size_t bound = CountEntryLines(lines, format);
        if (lines.Failed() || !lines.Rewind()) return false;
        reserve(bound);
    }
    switch (format) {
        case PlaylistFormat::Twk:
            ParseTwk(lines, sink);
            break;
        case PlaylistFormat::M3u:
            ParseM3u(lines, FolderOf(path), sink);
            break;
        case PlaylistFormat::Pls:
            ParsePls(lines, FolderOf(path), sink);
            break;
        case PlaylistFormat::None:
            break;
    }
    return !lines.Failed();
}

std::vector<PlaylistEvent> ReadPlaylist(const std::string& path) {
    return Collect([&](const PlaylistSink& sink) { ReadPlaylist(path, sink); });
}

void ParseTwk(LineReader& lines, const PlaylistSink& sink) {
    for (std::string_view line; lines.Next(line);) {
        if (!SameTextPrefix(line, "File", 4)) continue;
        // Without '=' the path is taken from the line's first character.
        const std::size_t eq = line.find('=');
        const std::size_t from = eq == std::string_view::npos ? 0 : eq + 1;
        const std::string_view path =
            from < kTwkLastChar ? line.substr(from, kTwkLastChar - from) : std::string_view();
        sink(Track(TrackDisplayName(line), std::string(path)));
    }
}

void ParseM3u(LineReader& lines, std::string_view folder, const PlaylistSink& sink) {
    for (std::string_view line; lines.Next(line);) {
        if (!SameTextPrefix(line, "#EXTINF", 7)) continue;
        // The path line; past the end of the file it reads as an empty line.
        std::string_view entry;
        if (!lines.Next(entry)) entry = {};
        if (HoldsUrl(entry)) {
            sink(Message(kMsgUrlNotSupported));
            continue;
        }
        std::string path;
        if (entry.empty() || entry.front() != '/') {
            path.reserve(folder.size() + entry.size());
            path = folder;
        }
        path.append(entry);
        sink(Track(TrackDisplayName(entry), std::move(path)));
    }
}

void ParsePls(LineReader& lines, std::string_view folder, const PlaylistSink& sink) {
    bool valid = false;
    for (std::string_view line; !valid && lines.Next(line);)
        valid = SameTextPrefix(line, "NumberOfEntries", 15);
    if (lines.Failed() || !lines.Rewind()) return;
    if (!valid) sink(Message(kMsgInvalidPls));
    std::int32_t n = valid ? 1 : 0;
    std::string key = "File" + IntToDecimal(n);
    const auto next = [&] { key = "File" + IntToDecimal(++n); };
    for (std::string_view line; lines.Next(line);) {
        if (HoldsUrl(line)) {
            sink(Message(kMsgUrlNotSupported));
            if (IsExpectedPlsEntry(line, key)) next();
            // The line after a URL is taken in its place, untested for a URL.
            if (!lines.Next(line)) line = {};
        }
        if (!IsExpectedPlsEntry(line, key)) continue;
        sink(PlsTrack(line, folder));
        next();
    }
}

std::vector<PlaylistEvent> ParseTwk(std::string_view bytes) {
    return Collect([&](const PlaylistSink& sink) {
        TextLineReader lines(bytes);
        ParseTwk(lines, sink);
    });
}

std::vector<PlaylistEvent> ParseM3u(std::string_view bytes, std::string_view folder) {
    return Collect([&](const PlaylistSink& sink) {
        TextLineReader lines(bytes);
        ParseM3u(lines, folder, sink);
    });
}

std::vector<PlaylistEvent> ParsePls(std::string_view bytes, std::string_view folder) {
    return Collect([&](const PlaylistSink& sink) {
        TextLineReader lines(bytes);
        ParsePls(lines, folder, sink);
    });
}
