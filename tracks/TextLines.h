#pragma once
// Splits 8-bit text into lines without their line ends, by the rules of LineReader.
#include <string_view>
#include <vector>

std::vector<std::string_view> SplitLines(std::string_view text);
