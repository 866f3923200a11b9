#pragma once
// Lines of 8-bit text, one at a time, without their line ends. LF, CR LF and a lone CR
// each end a line; a missing final line end is fine, and a final line end starts no
// further line.
#include <string_view>

class LineReader {
  public:
    virtual ~LineReader() = default;
    // The next line; false at the end of the text or when it cannot be read further
    // (Failed tells which). The view stays valid until the next call of Next or Rewind.
    virtual bool Next(std::string_view& line) = 0;
    // Starts again at the first line; false when the text cannot be read again.
    virtual bool Rewind() = 0;
    // Whether reading stopped short of the end (a read error, or the text outgrew its cap).
    virtual bool Failed() const { return false; }
};
