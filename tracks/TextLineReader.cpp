/*
 * Cuts one line per call at LF, CR or CR LF.
 */
#include "TextLineReader.h"

bool TextLineReader::Next(std::string_view& line) {
    const std::size_t size = text_.size();
    if (pos_ >= size) return false;
    const char* const data = text_.data();
    std::size_t i = pos_;
    while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
    line = std::string_view(data + pos_, i - pos_);
    if (i < size && data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    // After a last line without a line end this is size + 1, hence the >= test above.
    pos_ = i + 1;
    return true;
}
