/*
 * Finds the media type for a file name by looking up its extension in a table, where entries from
 * the user's file replace or join the built-in ones. TypeFor calls Refresh before each lookup, and
 * Refresh rebuilds the table only when the file's path, time or size differs from the last load.
 * The table and those load marks change together without a lock, so calls must stay on one thread.
 */
#include "MciExtensions.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "Registry.h"

namespace {
std::string Lower(std::string s) {
    // Taken as unsigned char because tolower is undefined for negative values, which bytes beyond
    // ASCII can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

const std::map<std::string, std::string>& BuiltIn() {
    static const std::map<std::string, std::string> table{
        {"mp3", "MPEGVideo"},  {"mp2", "MPEGVideo"},  {"wma", "MPEGVideo"}, {"ogg", "MPEGVideo"},
        {"flac", "MPEGVideo"}, {"opus", "MPEGVideo"}, {"oga", "MPEGVideo"}, {"m4a", "MPEGVideo"},
        {"aac", "MPEGVideo"},  {"wav", "WaveAudio"},  {"mid", "Sequencer"},
    };
    return table;
}
}  // namespace

MciExtensions& MciExtensions::Instance() {
    static MciExtensions instance;
    return instance;
}

std::filesystem::path MciExtensions::UserFile() {
    return MciExtensionTablePath();
}

bool MciExtensions::IsMediaType(const std::string& type) {
    return type == "MPEGVideo" || type == "WaveAudio" || type == "Sequencer";
}

void MciExtensions::Refresh() {
    const std::filesystem::path file = UserFile();
    std::error_code ec;
    const auto stamp = std::filesystem::last_write_time(file, ec);
    // Skipped after a failed time query, so ec still holds that error; a failure here sets ec too.
    const std::uintmax_t size =
        ec ? static_cast<std::uintmax_t>(-1) : std::filesystem::file_size(file, ec);
    if (ec) {
        // No user file: the built-in table alone.
        if (loaded_ && loadedFrom_.empty()) return;
        // Reached on first use or once the user's file has gone; the cleared path marks the table
        // as built-in only.
        table_ = BuiltIn();
        loadedFrom_.clear();
        loaded_ = true;
        return;
    }
    if (loaded_ && loadedFrom_ == file && stamp == stamp_ && size == size_) return;

    // Starting over from the built-in entries gives an extension its default back when its line is
    // removed.
    table_ = BuiltIn();
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // For " .MP3 = Sequencer" the key becomes "mp3" and the type "Sequencer"; a later line for
        // the same key wins.
        std::string ext = Lower(Trim(line.substr(0, eq)));
        if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
        const std::string type = Trim(line.substr(eq + 1));
        if (ext.empty() || type.empty()) continue;
        table_[ext] = type;
    }
    loadedFrom_ = file;
    stamp_ = stamp;
    size_ = size;
    loaded_ = true;
}

std::string MciExtensions::TypeFor(const std::string& path) {
    Refresh();
    // Only the last path component counts, so "/a.b/song" has no extension.
    const std::string name = std::filesystem::path(path).filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) return {};
    const auto it = table_.find(Lower(name.substr(dot + 1)));
    return it == table_.end() ? std::string() : it->second;
}
