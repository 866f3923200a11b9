#pragma once
// A skinned list box as assistive technology sees it: a list whose children are its rows
// (TSkinListRowAccessible), made when first asked for and kept until the list goes; the
// focused child is the row the keyboard stands on.
#include <QAccessibleWidget>
#include <QHash>

class TSkinListBox;

class TSkinListBoxAccessible : public QAccessibleWidget {
  public:
    explicit TSkinListBoxAccessible(TSkinListBox* list);
    ~TSkinListBoxAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

  private:
    TSkinListBox* List() const;

    mutable QHash<int, QAccessible::Id> rows_;
};
