#include "TextLines.h"

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t begin = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r') continue;
        lines.emplace_back(data + begin, i - begin);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < size) lines.emplace_back(data + begin, size - begin);
    return lines;
}
