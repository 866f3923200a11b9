#pragma once
// An owned list of strings that reports every change (add, insert, replace, delete,
// clear, assign) through OnChange, after the change.
// The strings are kept as UTF-8 in one block with an end offset per string (a long list
// costs its text and a few bytes a row, not a heap object per row); reads build a QString.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TStrings {
  public:
    std::function<void()> OnChange;

    int Count() const { return int(ends_.size()); }
    QString Get(int i) const;
    QString operator[](int i) const { return Get(i); }
    QStringList StringList() const;
    // First index of an exact match, or -1.
    int IndexOf(const QString& s) const;

    void Set(int i, const QString& s);
    int Add(const QString& s) { return AddUtf8(s.toStdString()); }
    // Adds bytes shown as UTF-8 (as QString::fromUtf8 reads them), without a QString.
    int AddUtf8(std::string_view utf8);
    void Insert(int i, const QString& s);
    void Delete(int i);
    void Clear();
    void Assign(const QStringList& list);
    void Assign(const TStrings& other);
    // Room for rows more strings of about bytesPerRow bytes each, so a long list that is
    // added a row at a time never holds its old and new blocks at once.
    void Reserve(std::size_t rows, std::size_t bytesPerRow);

    // Batches changes: one OnChange at the outermost EndUpdate when anything changed.
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

  private:
    // Offsets are 32-bit: four bytes a row. The text never grows past their range.
    using Offset = std::uint32_t;

    std::size_t Begin(int i) const { return i == 0 ? 0 : ends_[std::size_t(i) - 1]; }
    std::string_view Bytes(int i) const;
    // Moves the ends of strings from index i on by delta bytes.
    void Shift(int i, std::ptrdiff_t delta);
    void Changed();
    // Throws std::length_error when a text of size bytes would not fit the offsets.
    static Offset CheckedEnd(std::size_t size);

    std::string text_;
    std::vector<Offset> ends_;  // string i is text_[Begin(i), ends_[i])
    int updateDepth_ = 0;
    bool pendingChange_ = false;
};
