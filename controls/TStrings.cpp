#include "TStrings.h"

void TStrings::Set(int i, const QString& s) {
    list_[i] = s;
    Changed();
}

int TStrings::Add(const QString& s) {
    list_.append(s);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int i, const QString& s) {
    list_.insert(i, s);
    Changed();
}

void TStrings::Delete(int i) {
    list_.removeAt(i);
    Changed();
}

void TStrings::Clear() {
    if (list_.isEmpty()) return;
    list_.clear();
    Changed();
}

void TStrings::Assign(const QStringList& list) {
    list_ = list;
    Changed();
}

void TStrings::EndUpdate() {
    if (updateDepth_ > 0) --updateDepth_;
    if (updateDepth_ == 0 && pendingChange_) {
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
