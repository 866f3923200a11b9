#pragma once
// A skinned progress bar as assistive technology sees it: a progress bar whose value is
// its position (the played seconds on the main window), read only, with its hint.
#include <QAccessibleWidget>

class TSkinProgressBar;

class TSkinProgressBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit TSkinProgressBarAccessible(TSkinProgressBar* bar);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    TSkinProgressBar* Bar() const;
};
