/*
 * Presents the track bar to assistive technology as a slider and keeps no value of its own: reads
 * go straight to the bar. Changes, whether a step action or a set value, go through SetPosition,
 * so they are clamped, painted and reported through OnChange like a key press.
 */
#include "TSkinTrackBarAccessible.h"

#include <algorithm>
#include <cmath>

#include "TSkinTrackBar.h"

TSkinTrackBarAccessible::TSkinTrackBarAccessible(TSkinTrackBar* bar)
    : QAccessibleWidget(bar, QAccessible::Slider) {}

TSkinTrackBar* TSkinTrackBarAccessible::Bar() const {
    return static_cast<TSkinTrackBar*>(widget());
}

void* TSkinTrackBarAccessible::interface_cast(QAccessible::InterfaceType t) {
    // The cast matters with two base classes: the value interface lies at another address than the
    // object itself, and the caller gets a bare void pointer.
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString TSkinTrackBarAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Description:
            return Bar()->Hint();
        case QAccessible::Value:
            return QString::number(Bar()->Position());
        default:
            return QAccessibleWidget::text(t);
    }
}

QStringList TSkinTrackBarAccessible::actionNames() const {
    return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
}

void TSkinTrackBarAccessible::doAction(const QString& actionName) {
    if (actionName == increaseAction())
        Bar()->SetPosition(Bar()->Position() + 1);
    else if (actionName == decreaseAction())
        Bar()->SetPosition(Bar()->Position() - 1);
    else
        QAccessibleWidget::doAction(actionName);
}

QVariant TSkinTrackBarAccessible::currentValue() const {
    return Bar()->Position();
}

void TSkinTrackBarAccessible::setCurrentValue(const QVariant& value) {
    // The bar clamps the value into its range and reports the change, as a drag does.
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok) return;
    // Clamped before the cast because converting a double beyond the int range is undefined: 3e9
    // becomes 2147483647, which SetPosition then lowers to Max.
    const double limit = 2147483647.0;
    Bar()->SetPosition(int(std::clamp(std::nearbyint(v), -limit - 1, limit)));
}

QVariant TSkinTrackBarAccessible::maximumValue() const {
    return Bar()->Max();
}

QVariant TSkinTrackBarAccessible::minimumValue() const {
    return int(Bar()->Min());
}

QVariant TSkinTrackBarAccessible::minimumStepSize() const {
    return 1;
}
