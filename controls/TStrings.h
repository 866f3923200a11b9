#pragma once
// An owned list of strings that reports every change (add, insert, replace, delete,
// clear, assign) through OnChange, after the change.
#include <QString>
#include <QStringList>
#include <functional>

class TStrings {
  public:
    std::function<void()> OnChange;

    int Count() const { return int(list_.size()); }
    const QString& Get(int i) const { return list_.at(i); }
    const QString& operator[](int i) const { return list_.at(i); }
    const QStringList& StringList() const { return list_; }
    // First index of an exact match, or -1.
    int IndexOf(const QString& s) const { return int(list_.indexOf(s)); }

    void Set(int i, const QString& s);
    int Add(const QString& s);
    void Insert(int i, const QString& s);
    void Delete(int i);
    void Clear();
    void Assign(const QStringList& list);
    void Assign(const TStrings& other) { Assign(other.list_); }

    // Batches changes: one OnChange at the outermost EndUpdate when anything changed.
    void BeginUpdate() { ++updateDepth_; }
    void EndUpdate();

  private:
    void Changed();

    QStringList list_;
    int updateDepth_ = 0;
    bool pendingChange_ = false;
};
