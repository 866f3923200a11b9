#include "PlaylistWriter.h"

#include <cstdint>

#include "AtomicFile.h"
#include "TextRoutines.h"

namespace {

constexpr std::string_view kEol = "\r\n";

bool HoldsLineEnd(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

bool Writable(const PlayList& t) {
    return !t.Name.empty() && !HoldsLineEnd(t.Name) && !HoldsLineEnd(t.Path);
}

void AppendLine(std::string& out, std::string_view a, std::string_view b = {},
                std::string_view c = {}, std::string_view d = {}) {
    out.append(a).append(b).append(c).append(d).append(kEol);
}

}  // namespace

PlaylistFormat PlaylistFormatForSave(std::string_view path) {
    const std::string full = LowerAscii(ExtensionOf(path));
    if (full == ".twkl") return PlaylistFormat::Twk;
    const std::string ext = full.substr(0, 5);
    if (ext == ".twk") return PlaylistFormat::Twk;
    if (ext == ".m3u") return PlaylistFormat::M3u;
    if (ext == ".pls") return PlaylistFormat::Pls;
    return PlaylistFormat::None;
}

std::string FormatTwk(const std::vector<PlayList>& tracks) {
    std::string out;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (Writable(tracks[i]))
            AppendLine(out, "File", IntToDecimal(std::int32_t(i)), " =", tracks[i].Path);
    return out;
}

std::string FormatM3u(const std::vector<PlayList>& tracks) {
    std::string out;
    AppendLine(out, "#EXTM3U");
    for (const PlayList& t : tracks) {
        if (!Writable(t)) continue;
        AppendLine(out, "#EXTINF:000,", t.Name);
        AppendLine(out, t.Path);
    }
    return out;
}

std::string FormatPls(const std::vector<PlayList>& tracks) {
    std::string out;
    AppendLine(out, "[playlist]");
    std::int32_t n = 0;
    for (const PlayList& t : tracks) {
        if (!Writable(t)) continue;
        const std::string number = IntToDecimal(++n);
        AppendLine(out, "File", number, "=", t.Path);
        AppendLine(out, "Title", number, "=", t.Name);
        AppendLine(out, "Length", number, "=000");
    }
    AppendLine(out, "NumberOfEntries=", IntToDecimal(n));
    AppendLine(out, "Version=2");
    return out;
}

bool WritePlaylist(const std::string& path, const std::vector<PlayList>& tracks) {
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
