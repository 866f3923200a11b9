/*
 * Byte-wise string helpers that keep no changing state. The case table is built at compile time,
 * read by SameTextPrefix and handed out by CaseFoldTable. PosFrom and DeleteChars take 1-based
 * positions and subtract 1 where they call std::string, whose positions start at 0.
 */
#include "TextRoutines.h"

#include <algorithm>

namespace {

// Starts as the identity, then overwrites the letters. The pairs hold bytes whose upper-case form
// is not 0x20 below them, so the two loops cannot cover them.
constexpr std::array<std::uint8_t, 256> MakeCaseFoldTable() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = std::uint8_t(i);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = std::uint8_t(c - 0x20);
    for (int c = 0xE0; c <= 0xFF; ++c) t[c] = std::uint8_t(c - 0x20);
    constexpr std::uint8_t pairs[][2] = {
        {0x83, 0x81}, {0x90, 0x80}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D},
        {0x9E, 0x8E}, {0x9F, 0x8F}, {0xA2, 0xA1}, {0xB3, 0xB2}, {0xB4, 0xA5},
        {0xB8, 0xA8}, {0xBA, 0xAA}, {0xBC, 0xA3}, {0xBE, 0xBD}, {0xBF, 0xAF},
    };
    for (const auto& p : pairs) t[p[0]] = p[1];
    return t;
}

constexpr std::array<std::uint8_t, 256> kCaseFold = MakeCaseFoldTable();

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

const std::array<std::uint8_t, 256>& CaseFoldTable() {
    return kCaseFold;
}

bool SameTextPrefix(std::string_view a, std::string_view b, std::ptrdiff_t n) {
    if (a.data() == b.data() && a.size() == b.size()) return true;
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    const std::ptrdiff_t m = std::ptrdiff_t(std::min(a.size(), b.size()));
    // n runs past the shorter string: equal lengths are compared whole, unequal ones fail. With n
    // = 5, "abc" matches "ABC" but not "abcd".
    if (n > m) {
        if (a.size() != b.size()) return false;
        n = m;
    }
    if (n <= 0) return false;
    for (std::ptrdiff_t i = n - 1; i >= 0; --i) {
        // char may be signed; the cast keeps bytes from 0x80 up from becoming negative indexes.
        const auto x = std::uint8_t(a[std::size_t(i)]);
        const auto y = std::uint8_t(b[std::size_t(i)]);
        if (x != y && kCaseFold[x] != kCaseFold[y]) return false;
    }
    return true;
}

std::ptrdiff_t PosFrom(std::string_view sub, std::string_view s, std::ptrdiff_t start) {
    if (sub.empty() || s.empty() || sub.size() > s.size()) return 0;
    if (start < 1) start = 1;
    // The last start at which sub still fits: 3 for a 2-byte sub in 4 bytes, so start 4 gives 0.
    const std::ptrdiff_t last = std::ptrdiff_t(s.size() - sub.size()) + 1;
    if (start > last) return 0;
    const std::size_t at = s.find(sub, std::size_t(start - 1));
    return at == std::string_view::npos ? 0 : std::ptrdiff_t(at) + 1;
}

void DeleteChars(std::string& s, std::ptrdiff_t pos, std::ptrdiff_t count) {
    const std::ptrdiff_t len = std::ptrdiff_t(s.size());
    if (count <= 0 || len == 0 || pos < 1 || pos > len) return;
    // Comparing count with the characters left avoids computing pos + count, which a huge count
    // could overflow.
    if (count >= len - pos + 1)
        s.resize(std::size_t(pos - 1));
    else
        s.erase(std::size_t(pos - 1), std::size_t(count));
}

std::string IntToDecimal(std::int32_t v) {
    return std::to_string(v);
}

std::uint8_t StrToByteValue(std::string_view s, bool* atEnd) {
    std::size_t i = 0;
    std::uint8_t value = 0;
    auto finish = [&](std::uint8_t result) {
        if (atEnd) *atEnd = i >= s.size();
        return result;
    };
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i < s.size() && s[i] == '$') {
        ++i;
        // Hex does not stop at 255; the older digits fall out of the byte, so "$1FF" gives 255.
        for (int d; i < s.size() && (d = HexDigit(s[i])) >= 0; ++i)
            value = std::uint8_t(value * 16 + d);
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            // Tested before a further digit is taken, so "2559" stops at the 9 with atEnd false. A
            // value that steps over 255 wraps instead: "300" goes 3, 30, 44.
            if (value == 255) return finish(255);
            value = std::uint8_t(value * 10 + (s[i] - '0'));
        }
    }
    if (negative) value = std::uint8_t(-value);
    return finish(value);
}
