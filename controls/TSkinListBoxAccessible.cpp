/*
 * Presents a skinned list box to assistive technology as a list with row children. Rows are made
 * on demand in child, registered with QAccessible and remembered by id, and childAt and focusChild
 * go through child, so an index keeps one row object. Counts and positions are read from the list
 * box at each call.
 */
#include "TSkinListBoxAccessible.h"

#include "TSkinListBox.h"
#include "TSkinListRowAccessible.h"

TSkinListBoxAccessible::TSkinListBoxAccessible(TSkinListBox* list)
    : QAccessibleWidget(list, QAccessible::List) {}

TSkinListBoxAccessible::~TSkinListBoxAccessible() {
    // The ids are what rows_ keeps, and deleting by id removes both QAccessible's registration and
    // the row object.
    for (QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
}

TSkinListBox* TSkinListBoxAccessible::List() const {
    return static_cast<TSkinListBox*>(widget());
}

int TSkinListBoxAccessible::childCount() const {
    return List()->Items().Count();
}

QAccessibleInterface* TSkinListBoxAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    // When the remembered id no longer leads to an interface, a new row is made and its id
    // replaces the old one.
    if (const auto found = rows_.constFind(index); found != rows_.cend())
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(*found)) return row;
    auto* row = new TSkinListRowAccessible(List(), index);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TSkinListBoxAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const TSkinListRowAccessible*>(child);
    if (!row || row->List() != List() || row->Index() >= childCount()) return -1;
    return row->Index();
}

QAccessibleInterface* TSkinListBoxAccessible::childAt(int x, int y) const {
    const int index = List()->ItemAtPos(List()->mapFromGlobal(QPoint(x, y)));
    // With 3 items shown from the top, a point on the fifth slot gives index 4, hence null.
    return index >= 0 && index < childCount() ? child(index) : nullptr;
}

QAccessibleInterface* TSkinListBoxAccessible::focusChild() const {
    if (!List()->hasFocus()) return nullptr;
    const int row = List()->FocusRow();
    return row >= 0 ? child(row) : nullptr;
}

QAccessible::State TSkinListBoxAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = List()->MultiSelect();
    return s;
}
