/*
 * Packs the records' text back to back in text_, while ends_ marks where each name and path stops;
 * a record starts where the one before it ends. Offsets therefore never decrease along the list,
 * and a change in one record's length must shift the offsets of every later record, as Set and
 * Erase do.
 */
#include "TrackRecords.h"

#include <limits>
#include <stdexcept>

TrackRecords::TrackRecords(std::initializer_list<PlayList> records) {
    Append(records.begin(), records.end());
}

TrackRecords::TrackRecords(const std::vector<PlayList>& records) {
    Append(records.begin(), records.end());
}

// Adds a free record at the end and then fills it, so Set takes its append branch and has no later
// offsets to shift.
template <class Iterator>
void TrackRecords::Append(Iterator first, Iterator last) {
    for (; first != last; ++first) {
        AddFree();
        Set(size() - 1, first->Name, first->Path);
    }
}

TrackRecords::Offset TrackRecords::CheckedEnd(std::size_t size) {
    if (size > std::numeric_limits<Offset>::max())
        throw std::length_error("TrackRecords: text too long");
    return Offset(size);
}

PlayList TrackRecords::operator[](std::size_t i) const {
    return PlayList{std::string(Name(i)), std::string(Path(i))};
}

// The view points into text_, so a later change to the records can leave it dangling; operator[]
// returns copies instead.
std::string_view TrackRecords::Name(std::size_t i) const {
    const std::size_t begin = Begin(i);
    return std::string_view(text_).substr(begin, ends_.at(i).name - begin);
}

std::string_view TrackRecords::Path(std::size_t i) const {
    const Ends& e = ends_.at(i);
    return std::string_view(text_).substr(e.name, e.path - e.name);
}

void TrackRecords::Reset(std::size_t count) {
    // Swapping with a fresh object releases the old buffer; clear() may keep its capacity.
    std::string().swap(text_);
    std::vector<Ends>(count, Ends{0, 0}).swap(ends_);
}

void TrackRecords::Reserve(std::size_t rows, std::size_t bytesPerRow) {
    ends_.reserve(ends_.size() + rows);
    text_.reserve(text_.size() + rows * bytesPerRow);
}

void TrackRecords::AddFree() {
    const Offset end = CheckedEnd(text_.size());
    ends_.push_back(Ends{end, end});
}

void TrackRecords::Set(std::size_t i, std::string_view name, std::string_view path) {
    const std::size_t begin = Begin(i);
    const std::size_t old = ends_.at(i).path - begin;
    const std::size_t now = name.size() + path.size();
    // Checked before anything changes, so a throw here leaves the records as they were.
    CheckedEnd(text_.size() - old + now);
    if (old == 0 && begin == text_.size()) {  // a free record after the last text: append
        text_.append(name);
        try {
            text_.append(path);
        } catch (...) {
            // Takes the name off again; otherwise text_ would keep bytes that no record's offsets
            // cover.
            text_.resize(begin);
            throw;
        }
    } else {
        std::string bytes;
        bytes.reserve(now);
        bytes.append(name).append(path);
        text_.replace(begin, old, bytes);
    }
    ends_[i] = Ends{Offset(begin + name.size()), Offset(begin + now)};
    const std::ptrdiff_t delta = std::ptrdiff_t(now) - std::ptrdiff_t(old);
    if (delta == 0) return;
    // Later records, free ones too, keep their text and only move: setting record 0 of two free
    // ones to "ab" and "cd" takes record 1 from {0, 0} to {4, 4}.
    for (std::size_t j = i + 1; j < ends_.size(); ++j) {
        ends_[j].name = Offset(std::ptrdiff_t(ends_[j].name) + delta);
        ends_[j].path = Offset(std::ptrdiff_t(ends_[j].path) + delta);
    }
}

void TrackRecords::Erase(std::size_t i) {
    const std::size_t begin = Begin(i);
    const std::size_t length = ends_.at(i).path - begin;
    text_.erase(begin, length);
    ends_.erase(ends_.begin() + std::ptrdiff_t(i));
    // Starts at i, since the record after the erased one now sits in that slot.
    for (std::size_t j = i; j < ends_.size(); ++j) {
        ends_[j].name = Offset(ends_[j].name - length);
        ends_[j].path = Offset(ends_[j].path - length);
    }
}

// Scans the whole list; an empty path matches any free record.
bool TrackRecords::HasPath(std::string_view path) const {
    for (std::size_t i = 0; i < size(); ++i)
        if (Path(i) == path) return true;
    return false;
}
