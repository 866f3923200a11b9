#pragma once
// A window of self-painted controls as assistive technology sees it: a window named by
// its title whose children read in the order the eye meets them (top to bottom, then
// left to right), whatever order the controls were made in.
#include <QAccessibleWidget>
#include <QWidgetList>

class TWindowAccessible : public QAccessibleWidget {
  public:
    explicit TWindowAccessible(QWidget* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

  private:
    // The child widgets that are not windows (hidden ones too), in reading order.
    QWidgetList ReadingOrder() const;
};
