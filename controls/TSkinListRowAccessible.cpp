/*
 * Answers questions about one list row from just a guarded list pointer and an index. Text,
 * rectangle and state check isValid first, because the list may have been destroyed or shortened
 * while the row object lives on. The press action works the other way and changes the list through
 * SetItemIndex.
 */
#include "TSkinListRowAccessible.h"

#include <QWidget>

#include "TSkinListBox.h"

TSkinListRowAccessible::TSkinListRowAccessible(TSkinListBox* list, int index)
    : list_(list), index_(index) {}

void* TSkinListRowAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The caller gets an untyped pointer, so the cast must pick the action base, whose address can
    // differ from that of the whole object.
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

bool TSkinListRowAccessible::isValid() const {
    return list_ && index_ < list_->Items().Count();
}

QWindow* TSkinListRowAccessible::window() const {
    return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TSkinListRowAccessible::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

QString TSkinListRowAccessible::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
        case QAccessible::Name:
            return list_->Items().Get(index_);
        case QAccessible::Description:
            return list_->ItemDescription ? list_->ItemDescription(index_) : QString();
        default:
            return {};
    }
}

QRect TSkinListRowAccessible::rect() const {
    if (!isValid()) return {};
    const TRect r = list_->ItemRect(index_);
    // A row scrolled out of view has an empty slot and so no screen rectangle; state derives
    // offscreen from the same test.
    if (r.Width() <= 0) return {};
    return QRect(list_->mapToGlobal(QPoint(r.Left, r.Top)), QSize(r.Width(), r.Height()));
}

QAccessible::State TSkinListRowAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.focusable = true;
    // Selected follows the single chosen row, not the marks. Focused may fall on another row,
    // since FocusRow moves to the first row in view once the chosen one is scrolled away.
    s.selected = list_->ItemIndex() == index_;
    s.focused = list_->hasFocus() && list_->FocusRow() == index_;
    s.offscreen = list_->ItemRect(index_).Width() <= 0;
    s.invisible = !list_->isVisible();
    return s;
}

QStringList TSkinListRowAccessible::actionNames() const {
    return {pressAction()};
}

void TSkinListRowAccessible::doAction(const QString& actionName) {
    // Pressing a row chooses it, as a click does, and brings it into view.
    if (actionName == pressAction() && isValid()) list_->SetItemIndex(index_);
}
