#pragma once
// The track list's records, kept compactly: every record's name and path as bytes in one
// block, with two 32-bit end offsets a record. A long list costs its text and eight bytes
// a record, not two heap strings and a 64-byte slot each.
// Index i is record i; a free record has an empty name and path.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "PlayList.h"

class TrackRecords {
  public:
    TrackRecords() = default;
    // Built from records as stored (names are not cut here). Implicit, so a list of
    // records can be passed where the store is read.
    TrackRecords(std::initializer_list<PlayList> records);
    TrackRecords(const std::vector<PlayList>& records);  // NOLINT(google-explicit-constructor)

    std::size_t size() const { return ends_.size(); }
    // A copy of record i (i < size()).
    PlayList operator[](std::size_t i) const;
    std::string_view Name(std::size_t i) const;
    std::string_view Path(std::size_t i) const;

    // count free records and nothing else; the memory of a longer list is given back.
    void Reset(std::size_t count);
    // Room for rows more records of about bytesPerRow bytes of name and path together.
    void Reserve(std::size_t rows, std::size_t bytesPerRow);
    void AddFree();
    // Record i (i < size()) becomes name and path. Throws std::length_error when the text
    // would pass the offsets' range; the records are then unchanged.
    void Set(std::size_t i, std::string_view name, std::string_view path);
    // Removes record i (i < size()); the records after it move down one.
    void Erase(std::size_t i);

    // True when any record, free ones included, holds exactly this path (byte for byte).
    bool HasPath(std::string_view path) const;

  private:
    using Offset = std::uint32_t;
    struct Ends {
        Offset name;  // name is text_[Begin(i), name)
        Offset path;  // path is text_[name, path)
    };

    std::size_t Begin(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1].path; }
    static Offset CheckedEnd(std::size_t size);
    template <class Iterator>
    void Append(Iterator first, Iterator last);

    std::string text_;
    std::vector<Ends> ends_;
};
