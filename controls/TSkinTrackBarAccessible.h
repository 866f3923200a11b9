#pragma once
// A skinned track bar as assistive technology sees it: a slider with its position as the
// value (settable, within Min and Max), its hint as the description, and actions that
// step the value.
#include <QAccessibleWidget>

class TSkinTrackBar;

class TSkinTrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    explicit TSkinTrackBarAccessible(TSkinTrackBar* bar);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  private:
    TSkinTrackBar* Bar() const;
};
