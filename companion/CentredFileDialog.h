#pragma once
// Qt's own file dialog (never the desktop's), without owner or title of its own, opening
// in the middle of the screen.
#include <QFileDialog>

class CentredFileDialog : public QFileDialog {
  public:
    CentredFileDialog();

  protected:
    void showEvent(QShowEvent* event) override;
};
