#pragma once
// Media files and playlists the benchmarks make for themselves in a folder they own.
// Audio is encoded by gst-launch-1.0 in a child process; MIDI is written byte by byte.
#include <string>
#include <vector>

class BenchMedia {
  public:
    // The kinds the player opens; "mp3" has a Xing header, "mp3-cbr" has none (its length
    // is only found by scanning).
    static const std::vector<std::string>& Kinds();

    explicit BenchMedia(std::string folder) : folder_(std::move(folder)) {}

    // A tone of about `seconds` in the kind's format (MIDI: repeated notes); returns its
    // path, or "" when the encoder failed.
    std::string Make(const std::string& kind, double seconds, const std::string& stem = "tone");

    // An M3U of n entries named track_<i>.mp3 under `trackFolder` (the files need not exist).
    std::string MakeM3u(int n, const std::string& trackFolder);
    // n paths in `trackFolder` named <prefix><i>.mp3.
    static std::vector<std::string> Paths(int n, const std::string& trackFolder,
                                          const std::string& prefix);

    const std::string& Folder() const { return folder_; }

    // Milliseconds of the decoded file before its first sample of at least `loud` (16-bit,
    // 44.1 kHz): encoders of some kinds put silence ahead of the tone, which no player can
    // sound sooner. -1 when the file cannot be decoded.
    double LeadingSilenceMs(const std::string& path, int loud) const;

    static std::string ExtensionFor(const std::string& kind);
    static std::string MidiBytes(double seconds);

  private:
    std::string folder_;
};
