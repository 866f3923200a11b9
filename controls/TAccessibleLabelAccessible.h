#pragma once
// A TAccessibleLabel as assistive technology sees it: read-only static text.
#include <QAccessibleWidget>

class TAccessibleLabel;

class TAccessibleLabelAccessible : public QAccessibleWidget {
  public:
    explicit TAccessibleLabelAccessible(TAccessibleLabel* label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
};
