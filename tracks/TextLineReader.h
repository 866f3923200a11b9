/*
 * Walks text owned by the caller with one cursor, pos_; the text must outlive the reader and its
 * lines.
 */
#pragma once
// Lines of text held in memory.
#include <string_view>

#include "LineReader.h"

class TextLineReader : public LineReader {
  public:
    explicit TextLineReader(std::string_view text) : text_(text) {}
    bool Next(std::string_view& line) override;
    bool Rewind() override {
        pos_ = 0;
        return true;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};
