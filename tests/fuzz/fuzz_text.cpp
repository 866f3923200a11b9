// The five text routines on arbitrary bytes, each checked against a direct model of its
// rules.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "TextRoutines.h"

namespace {

// Two empty strings match for any n, and one empty string never matches a non-empty one. When n
// exceeds the shorter length, the lengths must be equal and the whole text is compared: "ab" and
// "abc" match for n = 2 but not for n = 3.
bool ModelSamePrefix(const std::string& a, const std::string& b, std::ptrdiff_t n) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    const std::ptrdiff_t m = std::ptrdiff_t(std::min(a.size(), b.size()));
    if (n > m) {
        if (a.size() != b.size()) return false;
        n = m;
    }
    if (n <= 0) return false;
    // Bytes are cast to unsigned before indexing, since a char above 127 may be negative.
    const auto& fold = CaseFoldTable();
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (fold[std::uint8_t(a[i])] != fold[std::uint8_t(b[i])]) return false;
    return true;
}

// Positions count from 1, and 0 means not found or an empty argument. "lo" in "hello" is found at
// 4 from any start up to 4, and gives 0 from 5.
std::ptrdiff_t ModelPosFrom(const std::string& sub, const std::string& s, std::ptrdiff_t start) {
    if (sub.empty() || s.empty()) return 0;
    // The signed bound drops to zero or below when sub is longer than s, so the loop does not run.
    for (std::ptrdiff_t p = std::max<std::ptrdiff_t>(start, 1);
         p <= std::ptrdiff_t(s.size()) - std::ptrdiff_t(sub.size()) + 1; ++p)
        if (s.compare(std::size_t(p - 1), sub.size(), sub) == 0) return p;
    return 0;
}

std::uint8_t ModelByteValue(const std::string& s) {
    static const char* const kHex = "0123456789abcdef";
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool minus = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) minus = s[i++] == '-';
    unsigned v = 0;
    if (i < s.size() && s[i] == '$') {
        // Reducing at each digit keeps the low byte: "$1FF" goes 1, 31, 255.
        for (++i; i < s.size() && std::isxdigit(std::uint8_t(s[i])); ++i)
            v = (v * 16 + unsigned(std::strchr(kHex, std::tolower(s[i])) - kHex)) % 256;
    } else {
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            // Only a running value of exactly 255 stops early, and it ignores the sign: "2550" and
            // "-2550" give 255, while "256" wraps to 0.
            if (v == 255) return 255;
            v = (v * 10 + unsigned(s[i] - '0')) % 256;
        }
    }
    // The outer remainder keeps minus zero at 0; "-1" gives 255.
    return std::uint8_t(minus ? (256 - v) % 256 : v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    // These ranges reach below the first position and past the 256 bytes a can hold.
    const auto n = fdp.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 300);
    const auto start = fdp.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 300);
    const auto count = fdp.ConsumeIntegralInRange<std::ptrdiff_t>(-2, 300);
    const auto v = fdp.ConsumeIntegral<std::int32_t>();
    const std::string a = fdp.ConsumeRandomLengthString(256);
    const std::string b = fdp.ConsumeRemainingBytesAsString();

    const bool same = SameTextPrefix(a, b, n);
    FUZZ_CHECK(same == ModelSamePrefix(a, b, n));
    FUZZ_CHECK(same == SameTextPrefix(b, a, n));
    // One object passed twice matches even for n of zero or less, where two equal non-empty copies
    // do not.
    FUZZ_CHECK(SameTextPrefix(a, a, n));  // the same string object
    if (!a.empty()) FUZZ_CHECK(SameTextPrefix(a, std::string(a), std::ptrdiff_t(a.size())));

    FUZZ_CHECK(PosFrom(a, b, start) == ModelPosFrom(a, b, start));
    FUZZ_CHECK(PosFrom(b, a, start) == ModelPosFrom(b, a, start));

    std::string cut = b;
    DeleteChars(cut, start, count);
    const std::ptrdiff_t len = std::ptrdiff_t(b.size());
    // Positions count from 1: deleting 3 from position 2 of "hello" keeps index 0 and everything
    // from index 4, giving "ho".
    if (count <= 0 || len == 0 || start < 1 || start > len)
        FUZZ_CHECK(cut == b);
    else if (count >= len - start + 1)
        FUZZ_CHECK(cut == b.substr(0, std::size_t(start - 1)));
    else
        FUZZ_CHECK(cut ==
                   b.substr(0, std::size_t(start - 1)) + b.substr(std::size_t(start - 1 + count)));

    const std::string dec = IntToDecimal(v);
    // Parsing into a long long leaves room for every 32-bit value, including the most negative
    // one.
    FUZZ_CHECK(std::strtoll(dec.c_str(), nullptr, 10) == v);
    FUZZ_CHECK(dec == "0" || (dec[dec[0] == '-' ? 1 : 0] != '0'));  // no leading zeros

    bool atEnd = false;
    FUZZ_CHECK(StrToByteValue(a, &atEnd) == ModelByteValue(a));
    FUZZ_CHECK(StrToByteValue(b) == ModelByteValue(b));
    if (a.empty()) FUZZ_CHECK(atEnd);
    return 0;
}
