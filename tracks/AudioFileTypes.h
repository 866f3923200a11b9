#pragma once
// The audio files the player takes as tracks (the add dialog's filter, drops) and the
// desktop media types they go by (the desktop entry, the media-player interface).
#include <array>
#include <string>
#include <string_view>
#include <vector>

// The one table of audio types: extensions with their dot, lower case, in the order the
// add dialog lists them.
inline constexpr std::array<std::string_view, 11> kAudioExtensions{
    ".mp3", ".mp2", ".wav", ".wma", ".mid", ".ogg", ".flac", ".opus", ".oga", ".m4a", ".aac",
};

const std::vector<std::string_view>& AudioExtensions();

// True when ext (dot included) is one of AudioExtensions(), compared exactly: case matters.
bool IsAudioExtension(std::string_view ext);

// True when the path's extension, its ASCII letters lowered, is one of AudioExtensions():
// how a file opened from the desktop is told from a playlist, so "SONG.MP3" is audio.
bool IsAudioFileNameAnyCase(std::string_view path);

// A file's extension as a drop on the window compares it: case kept, cut to five
// characters (".flac" and ".opus" whole, ".mp3x" not an mp3).
std::string DroppedExtension(std::string_view path);

// The shared-mime-info types of those files, with the common aliases players announce.
const std::vector<std::string_view>& AudioMimeTypes();
