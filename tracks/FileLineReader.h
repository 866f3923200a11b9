#pragma once
// Lines of a regular file, read a chunk at a time: memory grows with the longest line, not
// with the file. A file larger than its cap is not read at all, and one that grows past the
// cap while it is read stops with Failed() set.
#include <cstdint>
#include <string>
#include <string_view>

#include "LineReader.h"

class FileLineReader : public LineReader {
  public:
    static constexpr std::size_t kDefaultChunk = 64 * 1024;

    // Opens path when it is a regular file of at most maxBytes bytes; IsOpen() tells.
    // A FIFO or device named by path is never opened for reading (nor waited on).
    FileLineReader(const std::string& path, std::uint64_t maxBytes,
                   std::size_t chunk = kDefaultChunk);
    ~FileLineReader() override;
    FileLineReader(const FileLineReader&) = delete;
    FileLineReader& operator=(const FileLineReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Next(std::string_view& line) override;
    bool Rewind() override;
    bool Failed() const override { return failed_; }

  private:
    // Reads the next chunk behind the unfinished line; false at the end or on failure.
    bool Fill();

    int fd_ = -1;
    std::uint64_t maxBytes_;
    std::uint64_t readTotal_ = 0;
    std::size_t chunk_;
    std::string buffer_;
    std::size_t begin_ = 0;    // first byte of the unfinished line
    std::size_t scanned_ = 0;  // bytes before this hold no line end of that line
    std::size_t end_ = 0;      // bytes read into buffer_
    // The first LF at or after scanned_, or end_ when buffer_ holds none there; found once
    // per line, so a file of CR-ended lines is still scanned once.
    std::size_t lf_ = 0;
    bool eof_ = false;
    bool failed_ = false;
};
