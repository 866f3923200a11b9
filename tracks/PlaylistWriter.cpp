/*
 * Builds the whole playlist as one string in the format that the path's extension selects, then
 * hands it to WriteFileAtomically in a single call. The three Format functions share Writable as
 * their filter and AppendLine as their output, so they leave out the same records and end lines
 * alike. RecordsLeftOut applies the same filter, so its count matches what a save drops.
 */
#include "PlaylistWriter.h"

#include <cstdint>

#include "AtomicFile.h"
#include "TextRoutines.h"

namespace {

constexpr std::string_view kEol = "\r\n";

bool HoldsLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool Writable(const TrackRecords& tracks, std::size_t i) {
    const std::string_view name = tracks.Name(i);
    return !name.empty() && !HoldsLineEnd(name) && !HoldsLineEnd(tracks.Path(i));
}

void AppendLine(std::string& out, std::string_view a, std::string_view b = {},
                std::string_view c = {}, std::string_view d = {}) {
    out.append(a).append(b).append(c).append(d).append(kEol);
}

}  // namespace

PlaylistFormat PlaylistFormatForSave(std::string_view path) {
    // The type table is compared exactly, so the extension is lowered first; ".M3U" would match no
    // row otherwise.
    return PlaylistFormatOfExtension(LowerAscii(ExtensionOf(path)));
}

std::string FormatTwk(const TrackRecords& tracks) {
    std::string out;
    // The number is the record's own index, so skipped records leave gaps: with record 1 free,
    // records 0 and 2 give File0 and File2.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (Writable(tracks, i))
            AppendLine(out, "File", IntToDecimal(std::int32_t(i)), " =", tracks.Path(i));
    return out;
}

std::string FormatM3u(const TrackRecords& tracks) {
    std::string out;
    AppendLine(out, "#EXTM3U");
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!Writable(tracks, i)) continue;
        AppendLine(out, "#EXTINF:000,", tracks.Name(i));
        AppendLine(out, tracks.Path(i));
    }
    return out;
}

std::string FormatPls(const TrackRecords& tracks) {
    std::string out;
    AppendLine(out, "[playlist]");
    std::int32_t n = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!Writable(tracks, i)) continue;
        // n grows only for records that are written, so the numbers have no gaps and n ends as the
        // entry count: with the second of three records free, File1, File2 and NumberOfEntries=2.
        const std::string number = IntToDecimal(++n);
        AppendLine(out, "File", number, "=", tracks.Path(i));
        AppendLine(out, "Title", number, "=", tracks.Name(i));
        AppendLine(out, "Length", number, "=000");
    }
    AppendLine(out, "NumberOfEntries=", IntToDecimal(n));
    AppendLine(out, "Version=2");
    return out;
}

bool WritePlaylist(const std::string& path, const TrackRecords& tracks) {
    switch (PlaylistFormatForSave(path)) {
        case PlaylistFormat::Twk:
            return WriteFileAtomically(path, FormatTwk(tracks));
        case PlaylistFormat::M3u:
            return WriteFileAtomically(path, FormatM3u(tracks));
        case PlaylistFormat::Pls:
            return WriteFileAtomically(path, FormatPls(tracks));
        case PlaylistFormat::None:
            break;
    }
    return false;
}

std::size_t RecordsLeftOut(const TrackRecords& tracks) {
    std::size_t count = 0;
    // A free record is no loss, so only a named record that fails Writable counts.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (!tracks.Name(i).empty() && !Writable(tracks, i)) ++count;
    return count;
}
