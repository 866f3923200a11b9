/*
 * Builds the stored form of a track and takes paths apart as plain bytes; only AbsolutePath asks
 * the system for anything, the current folder. ExtensionOf and TrackDisplayName both start from
 * FileNamePart, so a dot in a folder name cannot mislead them. WholeCharacterPrefix decides where
 * MakeTrack cuts a long name.
 */
#include "PlayList.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

PlayList MakeTrack(std::string name, std::string path) {
    name.resize(WholeCharacterPrefix(name, kMaxTrackNameLength).size());
    return PlayList{std::move(name), std::move(path)};
}

std::string_view WholeCharacterPrefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    // The byte after the cut continues a character: find where that character starts.
    std::size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && continuation(lead)) --lead;
    // Either the cut already falls between characters, or four continuation bytes in a row rule
    // out well-formed UTF-8.
    if (lead == maxBytes || continuation(lead)) return text.substr(0, maxBytes);
    const unsigned char b = byte(lead);
    const std::size_t length = b >= 0xF0 && b <= 0xF4  ? 4
                               : b >= 0xE0 && b < 0xF0 ? 3
                               : b >= 0xC2 && b < 0xE0 ? 2
                                                       : 1;
    // With maxBytes 100 and a two-byte character at 99 and 100, lead is 99 and 99 + 2 exceeds 100,
    // so 99 bytes are kept. A character that ends by the cut, or runs past the text, does not move
    // it.
    if (lead + length <= maxBytes || lead + length > text.size()) return text.substr(0, maxBytes);
    for (std::size_t i = lead + 1; i < lead + length; ++i)
        if (!continuation(i)) return text.substr(0, maxBytes);
    return text.substr(0, lead);
}

std::string_view FileNamePart(std::string_view path) {
    const std::size_t sep = path.rfind('/');
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string FolderOf(std::string_view path) {
    const std::size_t sep = path.rfind('/');
    return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string AbsolutePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return std::string(path);
    while (path.size() > 2 && path.substr(0, 2) == "./") path.remove_prefix(2);
    std::string folder(4096, '\0');
    while (!getcwd(folder.data(), folder.size())) {
        // ERANGE means the buffer was too small, so it is doubled; on any other error the path
        // stays relative.
        if (errno != ERANGE) return std::string(path);
        folder.resize(folder.size() * 2);
    }
    // Drops the zero padding behind the folder's name, which would otherwise end up inside the
    // joined path.
    folder.resize(folder.find('\0'));
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder.append(path);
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
    // "a.mp3" gives " a.", but "x.flac" gives " x.f": the count is fixed, whatever the extension's
    // length.
    if (name.size() > 3) out.append(name.substr(0, name.size() - 3));
    return out;
}
