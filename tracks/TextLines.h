#pragma once
// Splits 8-bit text into lines without their line ends. LF, CR LF and a lone CR each end
// a line; a missing final line end is fine, and a final line end starts no further line.
#include <string_view>
#include <vector>

std::vector<std::string_view> SplitLines(std::string_view text);
