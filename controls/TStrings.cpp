/*
 * Keeps each string as a slice of one UTF-8 block, found from its own end offset and that of the
 * string before it. An edit in the middle changes the block and then shifts the ends from that
 * index on; a change finishes in Changed, which calls OnChange or, inside a batch, leaves it to
 * EndUpdate. Text and ends must stay in step, so growth past the offset range throws before either
 * is touched.
 */
#include "TStrings.h"

#include <limits>
#include <stdexcept>

TStrings::Offset TStrings::CheckedEnd(std::size_t size) {
    if (size > std::numeric_limits<Offset>::max())
        throw std::length_error("TStrings: text too long");
    return Offset(size);
}

std::string_view TStrings::Bytes(int i) const {
    const std::size_t begin = Begin(i);
    // For "ab", "" and "cde" the ends are 2, 2 and 5, so index 2 reads 3 bytes from 2. The view
    // points into text_ and lasts only until the next change.
    return std::string_view(text_).substr(begin, ends_.at(std::size_t(i)) - begin);
}

QString TStrings::Get(int i) const {
    const std::string_view bytes = Bytes(i);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

QStringList TStrings::StringList() const {
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i) list.append(Get(i));
    return list;
}

int TStrings::IndexOf(const QString& s) const {
    const std::string wanted = s.toStdString();
    for (int i = 0; i < Count(); ++i)
        if (Bytes(i) == wanted) return i;
    return -1;
}

void TStrings::Shift(int i, std::ptrdiff_t delta) {
    for (auto it = ends_.begin() + i; it != ends_.end(); ++it)
        *it = Offset(std::ptrdiff_t(*it) + delta);
}

void TStrings::Set(int i, const QString& s) {
    const std::string bytes = s.toStdString();
    const std::size_t begin = Begin(i);
    const std::size_t old = ends_.at(std::size_t(i)) - begin;
    CheckedEnd(text_.size() - old + bytes.size());
    text_.replace(begin, old, bytes);
    // Starts at i itself, since its own end moves as well: replacing "ab" by "abcd" in a list with
    // ends 2, 3 gives 4, 5.
    Shift(i, std::ptrdiff_t(bytes.size()) - std::ptrdiff_t(old));
    Changed();
}

void TStrings::Reserve(std::size_t rows, std::size_t bytesPerRow) {
    ends_.reserve(ends_.size() + rows);
    text_.reserve(text_.size() + rows * bytesPerRow);
}

int TStrings::AddUtf8(std::string_view utf8) {
    ends_.push_back(CheckedEnd(text_.size() + utf8.size()));
    try {
        text_.append(utf8);
    } catch (...) {
        // Without this the list would count a string whose bytes never arrived.
        ends_.pop_back();
        throw;
    }
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int i, const QString& s) {
    if (i < 0 || i > Count()) i = i < 0 ? 0 : Count();
    const std::string bytes = s.toStdString();
    const std::size_t begin = Begin(i);
    CheckedEnd(text_.size() + bytes.size());
    // The new string starts out empty and Shift then widens it: "xyz" put at 1 into ends 2, 3
    // gives 2, 2, 3 and then 2, 5, 6.
    ends_.insert(ends_.begin() + i, Offset(begin));
    try {
        text_.insert(begin, bytes);
    } catch (...) {
        ends_.erase(ends_.begin() + i);
        throw;
    }
    Shift(i, std::ptrdiff_t(bytes.size()));
    Changed();
}

void TStrings::Delete(int i) {
    const std::size_t begin = Begin(i);
    const std::size_t size = ends_.at(std::size_t(i)) - begin;
    text_.erase(begin, size);
    ends_.erase(ends_.begin() + i);
    Shift(i, -std::ptrdiff_t(size));
    Changed();
}

void TStrings::Clear() {
    if (ends_.empty()) return;
    // Released, not kept: a cleared long list gives its memory back.
    text_ = std::string();
    ends_ = std::vector<Offset>();
    Changed();
}

void TStrings::Assign(const QStringList& list) {
    std::string text;
    std::vector<Offset> ends;
    ends.reserve(std::size_t(list.size()));
    for (const QString& s : list) {
        text += s.toStdString();
        ends.push_back(CheckedEnd(text.size()));
    }
    text_ = std::move(text);
    ends_ = std::move(ends);
    Changed();
}

void TStrings::Assign(const TStrings& other) {
    text_ = other.text_;
    ends_ = other.ends_;
    Changed();
}

void TStrings::EndUpdate() {
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ == 0 && pendingChange_) {
        // Cleared before the call, so a handler that runs a batch of its own without changes does
        // not fire again.
        pendingChange_ = false;
        if (OnChange) OnChange();
    }
}

void TStrings::Changed() {
    if (updateDepth_ > 0) {
        pendingChange_ = true;
        return;
    }
    if (OnChange) OnChange();
}
