/*
 * Presents the progress bar to assistive technology with its hint as description and a numeric
 * value interface. The figures are read from the bar at each call, and the text value is built
 * from currentValue, so text and number agree.
 */
#include "TSkinProgressBarAccessible.h"

#include <algorithm>

#include "TSkinProgressBar.h"

TSkinProgressBarAccessible::TSkinProgressBarAccessible(TSkinProgressBar* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

TSkinProgressBar* TSkinProgressBarAccessible::Bar() const {
    return static_cast<TSkinProgressBar*>(widget());
}

void* TSkinProgressBarAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString TSkinProgressBarAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Description:
            return Bar()->Hint();
        case QAccessible::Value:
            return QString::number(currentValue().toInt());
        default:
            return QAccessibleWidget::text(t);
    }
}

// With Position 80 and Max lowered to 50 this gives 50; before the first SetPosition it gives Max
// as well.
QVariant TSkinProgressBarAccessible::currentValue() const {
    // A position above Max (Max lowered under it) shows a full bar, and reads as Max.
    return std::min(Bar()->Position(), Bar()->Max());
}

QVariant TSkinProgressBarAccessible::maximumValue() const {
    return Bar()->Max();
}

QVariant TSkinProgressBarAccessible::minimumValue() const {
    return int(Bar()->Min());
}

// Positions are whole numbers, so 1 is the smallest change; the bar's Step plays no part.
QVariant TSkinProgressBarAccessible::minimumStepSize() const {
    return 1;
}
