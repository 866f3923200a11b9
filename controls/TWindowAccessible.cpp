/*
 * Presents a window's child widgets to assistive technology. childCount, child and indexOfChild
 * each build the list anew through ReadingOrder, so their indexes agree only while the widgets
 * keep their positions and number between calls.
 */
#include "TWindowAccessible.h"

#include <QWidget>
#include <algorithm>

#include "TAccessibleLabel.h"

TWindowAccessible::TWindowAccessible(QWidget* window)
    : QAccessibleWidget(window, QAccessible::Window) {}

QWidgetList TWindowAccessible::ReadingOrder() const {
    QWidgetList children;
    for (QObject* o : widget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !TAccessibleLabel::IsReadByALabel(w)) children.append(w);
    }
    // The y values must match exactly for x to count: a child at (200, 10) reads before one at (0,
    // 11). Being stable, the sort leaves children at the same position in child-list order.
    std::stable_sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return children;
}

int TWindowAccessible::childCount() const {
    return int(ReadingOrder().size());
}

QAccessibleInterface* TWindowAccessible::child(int index) const {
    const QWidgetList children = ReadingOrder();
    if (index < 0 || index >= children.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int TWindowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object()) return -1;
    return int(ReadingOrder().indexOf(qobject_cast<QWidget*>(child->object())));
}
