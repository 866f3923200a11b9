#pragma once
// The extension table that picks a media device type from a file name: built-in entries
// (mp3, mp2, wma, ogg, flac, opus, oga, m4a, aac -> MPEGVideo; wav -> WaveAudio;
// mid -> Sequencer) overridden and extended by "ext=Type" lines in the registry's table file
// (MciExtensionTablePath()). The file is read on first use and again only when its
// modification time or size changes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class MciExtensions {
  public:
    // The process-wide table (used from the UI thread only).
    static MciExtensions& Instance();

    // Device type for the path's extension (case-insensitive); "" when none is known.
    std::string TypeFor(const std::string& path);
    // Full path of the user's table file.
    static std::filesystem::path UserFile();
    // The media types a device can open.
    static bool IsMediaType(const std::string& type);

  private:
    void Refresh();

    std::map<std::string, std::string> table_;
    std::filesystem::path loadedFrom_;
    std::filesystem::file_time_type stamp_{};
    std::uintmax_t size_ = static_cast<std::uintmax_t>(-1);
    bool loaded_ = false;
};
