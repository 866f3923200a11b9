#pragma once
// The player's own routines on 8-bit strings, shared by the playlist formats, the
// configuration file, the time display and the query protocol. Positions are 1-based.
// Case folding uses a fixed table, never the locale.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Maps every byte onto its upper-case form: ASCII letters and the Windows-1251 lower-case
// letters; all other bytes map onto themselves.
const std::array<std::uint8_t, 256>& CaseFoldTable();

// True when the first n characters of a and b agree without regard to case. Two views of
// the same characters (the same string object) always agree; a string shorter than n only
// matches one of the same length; n <= 0 never matches.
bool SameTextPrefix(std::string_view a, std::string_view b, std::ptrdiff_t n);

// 1-based position of the first occurrence of sub in s that begins at or after start
// (a start below 1 counts as 1); 0 when there is none or either string is empty.
std::ptrdiff_t PosFrom(std::string_view sub, std::string_view s, std::ptrdiff_t start);

// Removes count characters from 1-based pos; cuts s before pos when fewer remain.
// Does nothing for count <= 0 or pos outside s.
void DeleteChars(std::string& s, std::ptrdiff_t pos, std::ptrdiff_t count);

std::string IntToDecimal(std::int32_t v);

// Reads an optionally signed decimal or "$"-hex number in 8-bit arithmetic, stopping at the
// first non-digit. A decimal value that has reached 255 ends the reading at once and is
// returned unsigned. atEnd, when given, tells whether reading ended at the end of s.
std::uint8_t StrToByteValue(std::string_view s, bool* atEnd = nullptr);
