#include "SkinAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "TAccessibleLabel.h"
#include "TAccessibleLabelAccessible.h"
#include "TSkinButton.h"
#include "TSkinButtonAccessible.h"
#include "TSkinHint.h"
#include "TSkinListBox.h"
#include "TSkinListBoxAccessible.h"
#include "TSkinProgressBar.h"
#include "TSkinProgressBarAccessible.h"
#include "TSkinTrackBar.h"
#include "TSkinTrackBarAccessible.h"
#include "TWindowAccessible.h"

QAccessibleInterface* SkinAccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (auto* button = qobject_cast<TSkinButton*>(object)) return new TSkinButtonAccessible(button);
    if (auto* bar = qobject_cast<TSkinTrackBar*>(object)) return new TSkinTrackBarAccessible(bar);
    if (auto* bar = qobject_cast<TSkinProgressBar*>(object))
        return new TSkinProgressBarAccessible(bar);
    if (auto* list = qobject_cast<TSkinListBox*>(object)) return new TSkinListBoxAccessible(list);
    if (auto* label = qobject_cast<TAccessibleLabel*>(object))
        return new TAccessibleLabelAccessible(label);
    if (auto* hint = qobject_cast<TSkinHint*>(object))
        return new QAccessibleWidget(hint, QAccessible::ToolTip);
    // A window of plain widgets (the main form) is a window, named by its title, read in
    // the order the eye meets its controls; asked
    // only once the class chain has reached QWidget, so richer widgets keep their own.
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("QWidget") && widget->isWindow())
        return new TWindowAccessible(widget);
    return nullptr;
}

void InstallSkinAccessibility() {
    QAccessible::removeFactory(SkinAccessibleFactory);
    QAccessible::installFactory(SkinAccessibleFactory);
}
