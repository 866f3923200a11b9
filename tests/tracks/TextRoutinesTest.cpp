/*
 * Tests small text routines with fixed tables: case folding of single bytes, prefix comparison,
 * searching, deleting, and conversion between numbers and text. Positions count from 1, and 0
 * means not found. The tables dwell on the edges, such as zero or negative counts, positions
 * outside the text, and numbers too large for a byte.
 */
#include <gtest/gtest.h>

#include <climits>

#include "TextRoutines.h"

TEST(TextRoutines, CaseFoldTable) {
    const auto& t = CaseFoldTable();
    // The total of changed entries guards the whole table: one more or one fewer folded byte fails
    // here even if the single checks below still pass.
    int differing = 0;
    for (int i = 0; i < 256; ++i) differing += t[i] != i;
    EXPECT_EQ(differing, 73);
    EXPECT_EQ(t['a'], 'A');
    EXPECT_EQ(t['z'], 'Z');
    EXPECT_EQ(t['A'], 'A');
    EXPECT_EQ(t['{'], '{');
    EXPECT_EQ(t[0xE0], 0xC0);
    EXPECT_EQ(t[0xFF], 0xDF);
    EXPECT_EQ(t[0x83], 0x81);
    EXPECT_EQ(t[0x90], 0x80);
    EXPECT_EQ(t[0xB4], 0xA5);
    EXPECT_EQ(t[0xBC], 0xA3);
    EXPECT_EQ(t[0xBF], 0xAF);
    EXPECT_EQ(t[0xDF], 0xDF);  // capitals stay
    EXPECT_EQ(t[0xB5], 0xB5);
}

struct PrefixCase {
    std::string a, b;
    std::ptrdiff_t n;
    bool same;
};

// For separate strings a count of 0 or less never matches, even on equal text. A count beyond the
// text is accepted only if both lengths agree: "abc" matches "ABC" at 10, "abcd" does not.
TEST(TextRoutines, SameTextPrefix) {
    const PrefixCase cases[] = {
        {"lof2=C:\\", "LOF2", 4, true},
        {"LO", "LOF=", 4, false},  // shorter than the key
        {"", "", 4, true},
        {"", "x", 1, false},
        {"abc", "abc", 0, false},
        {"abc", "ABC", 10, true},  // same lengths: n becomes the length
        {"abcd", "ABC", 10, false},
        {"abX", "ABC", 2, true},
        {"abX", "ABC", 3, false},
        {"\xE9", "\xC9", 1, true},
        {"\xFF", "\xDF", 1, true},
        {"\xE4", "\xC4", 1, true},  // the table knows no code page
        {"\xC9", "\xE9", 1, true},  // either side may be the lower-case one
        {"[", "{", 1, false},       // no folding outside the table
        {"abc", "abd", -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameTextPrefix(c.a, c.b, c.n), c.same) << c.a << " / " << c.b << " / " << c.n;

    const std::string s = "text";
    // Comparing a string object with itself is true even for a count of 0, unlike two equal but
    // separate strings.
    EXPECT_TRUE(SameTextPrefix(s, s, 0));  // the same string object
}

// The result counts from the start of the text, not from the search position: "bc" in "abcbc" from
// 3 is 4. A start of 0 searches from the beginning, an empty search text is never found, and case
// matters.
TEST(TextRoutines, PosFrom) {
    struct Case {
        std::string sub, s;
        std::ptrdiff_t start, pos;
    } cases[] = {
        {",", "a,b,c", 3, 4},  {",", "a,b,c", 1, 2}, {"x", "abc", 1, 0},    {"b", "abc", 3, 0},
        {"c", "abc", 3, 3},    {"c", "abc", 4, 0},   {"", "abc", 1, 0},     {"a", "", 1, 0},
        {"abcd", "abc", 1, 0}, {"B", "abc", 1, 0},   {"bc", "abcbc", 3, 4}, {"a", "abc", 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosFrom(c.sub, c.s, c.start), c.pos)
            << c.sub << " in " << c.s << " from " << c.start;
}

// A count past the end is clipped, so 99 from position 3 leaves "ab". A position of 0 or 7, or a
// count of 0 or less, changes nothing.
TEST(TextRoutines, DeleteChars) {
    struct Case {
        std::ptrdiff_t pos, count;
        std::string result;
    } cases[] = {
        {3, 2, "abef"},   {3, 4, "ab"},     {3, 99, "ab"},     {3, 3, "abf"}, {7, 1, "abcdef"},
        {0, 2, "abcdef"}, {1, 0, "abcdef"}, {1, -1, "abcdef"}, {1, 6, ""},    {6, 1, "abcde"},
    };
    for (const auto& c : cases) {
        std::string s = "abcdef";
        DeleteChars(s, c.pos, c.count);
        EXPECT_EQ(s, c.result) << c.pos << ", " << c.count;
    }
    std::string empty;
    DeleteChars(empty, 1, 1);
    EXPECT_EQ(empty, "");
}

TEST(TextRoutines, IntToDecimal) {
    EXPECT_EQ(IntToDecimal(0), "0");
    EXPECT_EQ(IntToDecimal(7), "7");
    EXPECT_EQ(IntToDecimal(-15), "-15");
    // The smallest value has no positive counterpart in 32 bits, so negating it as an int before
    // taking digits would overflow.
    EXPECT_EQ(IntToDecimal(INT32_MAX), "2147483647");
    EXPECT_EQ(IntToDecimal(INT32_MIN), "-2147483648");
}

// The value is kept to 8 bits: 300 gives 300 - 256 = 44, and -1 gives 255. '$' starts a
// hexadecimal number, leading blanks are skipped, and a leading 0 does not mean octal. "2555"
// stops at 255 with its last digit unread, so atEnd is false, as it is for a trailing blank or
// letter.
TEST(TextRoutines, StrToByteValue) {
    struct Case {
        std::string text;
        int value;
        bool atEnd;
    } cases[] = {
        {"  12", 12, true},  {"$1F", 31, true},    {"$1f", 31, true},   {"300", 44, true},
        {"2999", 183, true}, {"2555", 255, false}, {"-1", 255, true},   {"-2555", 255, false},
        {"-255", 1, true},   {"abc", 0, false},    {"", 0, true},       {"+7", 7, true},
        {"-", 0, true},      {"  ", 0, true},      {"12ab", 12, false}, {"$", 0, true},
        {"$1FF", 255, true}, {"$100", 0, true},    {"-$1", 255, true},  {"7 ", 7, false},
        {"010", 10, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a call that leaves it unset fails.
        bool atEnd = !c.atEnd;
        EXPECT_EQ(StrToByteValue(c.text, &atEnd), c.value) << '"' << c.text << '"';
        EXPECT_EQ(atEnd, c.atEnd) << '"' << c.text << '"';
    }
}
