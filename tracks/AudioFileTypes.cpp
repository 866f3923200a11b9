/*
 * Tells audio files by their extension, all from the one table kAudioExtensions. The lookup
 * compares exactly, so case is settled before it: IsAudioFileNameAnyCase lowers the extension
 * first, while DroppedExtension leaves it as typed.
 */
#include "AudioFileTypes.h"

#include <algorithm>

#include "PlayList.h"

const std::vector<std::string_view>& AudioExtensions() {
    static const std::vector<std::string_view> extensions(kAudioExtensions.begin(),
                                                          kAudioExtensions.end());
    return extensions;
}

bool IsAudioExtension(std::string_view ext) {
    const auto& all = AudioExtensions();
    return std::find(all.begin(), all.end(), ext) != all.end();
}

bool IsAudioFileNameAnyCase(std::string_view path) {
    return IsAudioExtension(LowerAscii(ExtensionOf(path)));
}

std::string DroppedExtension(std::string_view path) {
    // ".flacx" comes out as ".flac"; without an extension the result is empty.
    return ExtensionOf(path).substr(0, 5);
}

const std::vector<std::string_view>& AudioMimeTypes() {
    static const std::vector<std::string_view> types{
        "audio/mpeg", "audio/mp2",          "audio/x-wav", "audio/x-ms-wma", "audio/midi",
        "audio/ogg",  "audio/x-vorbis+ogg", "audio/flac",  "audio/x-flac",   "audio/x-opus+ogg",
        "audio/mp4",  "audio/x-m4a",        "audio/aac",   "audio/x-aac",
    };
    return types;
}
