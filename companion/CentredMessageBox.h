#pragma once
// A message box without owner that opens in the middle of the screen.
#include <QMessageBox>

class CentredMessageBox : public QMessageBox {
  public:
    CentredMessageBox(Icon icon, const QString& caption, const QString& text);

  protected:
    void showEvent(QShowEvent* event) override;
};
