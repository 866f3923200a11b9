#pragma once
// Short test media of every type the player opens, generated once per test binary with
// GStreamer pipelines (and a MIDI file written byte by byte) into a private folder.
#include <gst/gst.h>

#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

struct MediaKind {
    const char* name;  // test name suffix
    const char* file;  // file name inside the folder
};

class TestMedia {
  public:
    static constexpr std::uint32_t kLengthMs = 3000;

    // The shared folder; generation failures are reported by Missing().
    static const TestMedia& Get();
    // Every type, mp3 twice: with a Xing header and without (CBR, no duration in the stream);
    // .oga holds FLAC in Ogg, .aac a bare ADTS stream, .m4a AAC in MP4.
    static const std::vector<MediaKind>& Kinds();

    std::string Path(const std::string& file) const;
    // Writes bytes into a new file of the folder and returns its path.
    std::string Write(const std::string& file, const std::string& bytes) const;
    std::string ReadAll(const std::string& file) const;
    // Runs the GStreamer pipeline `chain ! filesink` into a new file of the folder; its
    // path, or "" when the pipeline failed.
    std::string Generate(const std::string& file, const std::string& chain) const;
    // Kinds whose file could not be generated, comma-separated ("" when all exist).
    const std::string& Missing() const { return missing_; }

    // libav's AAC encoder, else the Fraunhofer one.
    static std::string AacEncoder();

    // The tags WriteTagged gives a file, and its cover: a 1x1 PNG.
    static constexpr const char* kTagTitle = "Tagged Title";
    static constexpr const char* kTagArtist = "Some Artist";
    static constexpr const char* kTagAlbum = "An Älbum";
    static constexpr unsigned kTagTrackNumber = 7;
    static std::string CoverPng();
    // Encodes the usual tone through chain into a new file of the folder, the tags above set
    // on the chain's tag-writing element (and the cover when withCover); "" on failure.
    std::string WriteTagged(const std::string& file, const std::string& chain,
                            bool withCover) const;

    // Encodes the usual tone through chain into a new file of the folder, tags (may be null)
    // set on the chain's tag-writing elements; "" on failure.
    std::string Encode(const std::string& file, const std::string& chain,
                       const GstTagList* tags) const;

    // Root-mean-square of the 16-bit samples of a WAV file's data chunk; -1 if unreadable.
    static double WavRms(const std::string& path);

  private:
    TestMedia();
    QTemporaryDir dir_;
    std::string missing_;
};
