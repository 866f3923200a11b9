#include "PlayList.h"

#include <utility>

PlayList MakeTrack(std::string name, std::string path) {
    if (name.size() > kMaxTrackNameLength) name.resize(kMaxTrackNameLength);
    return PlayList{std::move(name), std::move(path)};
}

std::string_view FileNamePart(std::string_view path) {
    const std::size_t sep = path.find_last_of("/:");
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string FolderOf(std::string_view path) {
    const std::size_t sep = path.rfind('/');
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string ExtensionOf(std::string_view path) {
    const std::string_view name = FileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string TrackDisplayName(std::string_view path) {
    const std::string_view name = FileNamePart(path);
    std::string out;
    out.reserve(name.size() > 3 ? name.size() - 2 : 1);
    out.push_back(' ');
    if (name.size() > 3) out.append(name.substr(0, name.size() - 3));
    return out;
}

bool HasTrackPath(const std::vector<PlayList>& tracks, std::string_view path) {
    for (const PlayList& t : tracks)
        if (t.Path == path) return true;
    return false;
}
