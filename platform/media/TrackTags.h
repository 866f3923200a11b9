#pragma once
// What an opened file's own tags say of it, as the media layer read them while opening.
// Text is UTF-8; a field the file does not carry is empty (0 for the track number).
#include <cstdint>
#include <string>
#include <vector>

struct TrackTags {
    std::string title;
    std::vector<std::string> artists;
    std::string album;
    std::uint32_t trackNumber = 0;
    std::string cover;      // an embedded picture's bytes, the front cover when marked
    std::string coverType;  // its media type, such as "image/jpeg"; may be empty
};
