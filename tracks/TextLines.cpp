/*
 * Drains a TextLineReader into a vector; the views point into text, which must outlive them.
 */
#include "TextLines.h"

#include "TextLineReader.h"

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    TextLineReader reader(text);
    for (std::string_view line; reader.Next(line);) lines.push_back(line);
    return lines;
}
