#pragma once
// One row of a skinned list box for assistive technology: a list item named by the row's
// text, selected while it is the chosen row, focused while the keyboard stands on it,
// described by the list's ItemDescription, with a press action that chooses it as a
// click does. It reads the list afresh on every question, so it never goes stale.
#include <QAccessibleInterface>
#include <QPointer>

class TSkinListBox;

class TSkinListRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TSkinListRowAccessible(TSkinListBox* list, int index);

    TSkinListBox* List() const { return list_; }
    int Index() const { return index_; }

    void* interface_cast(QAccessible::InterfaceType t) override;
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<TSkinListBox> list_;
    int index_;
};
