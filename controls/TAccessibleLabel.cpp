/*
 * Keeps a label that is read but not painted: it lets the mouse through, marks painted widgets by
 * a dynamic property and announces changed text.
 */
#include "TAccessibleLabel.h"

#include <QAccessible>

TAccessibleLabel::TAccessibleLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

namespace {
constexpr const char* kReadByLabel = "twReadByAccessibleLabel";
}  // namespace

void TAccessibleLabel::ReadsFor(QWidget* painted) {
    painted->setProperty(kReadByLabel, true);
}

bool TAccessibleLabel::IsReadByALabel(const QWidget* widget) {
    // A widget that was not marked has no such property, and the invalid QVariant reads as false.
    return widget->property(kReadByLabel).toBool();
}

void TAccessibleLabel::TextChanged() {
    const QString text = Text();
    if (text == announced_) return;
    announced_ = text;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
