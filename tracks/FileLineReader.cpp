#include "FileLineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

FileLineReader::FileLineReader(const std::string& path, std::uint64_t maxBytes, std::size_t chunk)
    : maxBytes_(maxBytes), chunk_(std::max<std::size_t>(chunk, 1)) {
    // Non-blocking so that a FIFO given as a path cannot hang the open.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        std::uint64_t(st.st_size) > maxBytes_) {
        close(fd);
        return;
    }
    fd_ = fd;
}

FileLineReader::~FileLineReader() {
    if (fd_ >= 0) close(fd_);
}

bool FileLineReader::Next(std::string_view& line) {
    if (fd_ < 0 || failed_) return false;
    for (;;) {
        const char* const data = buffer_.data();
        std::size_t i = scanned_;
        // Bytes before lf_ past an earlier scan hold no LF; past end_ nothing is known yet.
        if (lf_ < i) lf_ = i;
        if (lf_ == end_ || data[lf_] != '\n') {
            const void* lf = std::memchr(data + lf_, '\n', end_ - lf_);
            lf_ = lf ? std::size_t(static_cast<const char*>(lf) - data) : end_;
        }
        const void* cr = std::memchr(data + i, '\r', lf_ - i);
        i = cr ? std::size_t(static_cast<const char*>(cr) - data) : lf_;
        if (i < end_ && !(data[i] == '\r' && i + 1 == end_ && !eof_)) {
            line = std::string_view(data + begin_, i - begin_);
            std::size_t next = i + 1;
            if (data[i] == '\r' && next < end_ && data[next] == '\n') ++next;
            begin_ = scanned_ = next;
            return true;
        }
        // No line end yet, or a CR that the next chunk may follow with its LF.
        scanned_ = i;
        if (eof_) {
            if (begin_ == end_) return false;
            line = std::string_view(data + begin_, end_ - begin_);
            begin_ = scanned_ = end_;
            return true;
        }
        if (!Fill() && failed_) return false;
    }
}

bool FileLineReader::Rewind() {
    if (fd_ < 0 || failed_ || lseek(fd_, 0, SEEK_SET) != 0) return false;
    readTotal_ = 0;
    begin_ = scanned_ = end_ = lf_ = 0;
    eof_ = false;
    return true;
}

bool FileLineReader::Fill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        lf_ -= std::min(lf_, begin_);
        begin_ = 0;
    }
    // std::string grows its capacity geometrically, so a long line costs linear time.
    if (buffer_.size() - end_ < chunk_) buffer_.resize(end_ + chunk_);
    // One byte beyond the cap is enough to tell that the file outgrew it.
    const std::uint64_t allowed = maxBytes_ - readTotal_ + 1;
    const std::size_t want = std::size_t(std::min<std::uint64_t>(chunk_, allowed));
    ssize_t n;
    do {
        n = read(fd_, buffer_.data() + end_, want);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        failed_ = n < 0;
        eof_ = n == 0;
        return false;
    }
    readTotal_ += std::uint64_t(n);
    if (readTotal_ > maxBytes_) {
        failed_ = true;
        return false;
    }
    end_ += std::size_t(n);
    return true;
}
