/*
 * Presents the label's text as its accessible name and marks it read-only, leaving the rest to
 * QAccessibleWidget.
 */
#include "TAccessibleLabelAccessible.h"

#include "TAccessibleLabel.h"

TAccessibleLabelAccessible::TAccessibleLabelAccessible(TAccessibleLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString TAccessibleLabelAccessible::text(QAccessible::Text t) const {
    // The provider is asked at each query, so no copy can go stale.
    if (t == QAccessible::Name) return static_cast<TAccessibleLabel*>(widget())->Text();
    return QAccessibleWidget::text(t);
}

QAccessible::State TAccessibleLabelAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    return s;
}
