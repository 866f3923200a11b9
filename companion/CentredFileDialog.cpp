/*
 * Sets up Qt's own file dialog as application modal and centres it on each show event, after the
 * base class has handled it.
 */
#include "CentredFileDialog.h"

#include "ScreenCentre.h"

CentredFileDialog::CentredFileDialog() : QFileDialog(nullptr) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setWindowModality(Qt::ApplicationModal);
}

void CentredFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    MoveToScreenCentre(*this);
}
