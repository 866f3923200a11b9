#include "TAccessibleLabel.h"

#include <QAccessible>

TAccessibleLabel::TAccessibleLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void TAccessibleLabel::TextChanged() {
    const QString text = Text();
    if (text == announced_) return;
    announced_ = text;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
