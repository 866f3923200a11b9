#include "CentredMessageBox.h"

#include "ScreenCentre.h"

CentredMessageBox::CentredMessageBox(Icon icon, const QString& caption, const QString& text)
    : QMessageBox(icon, caption, text, QMessageBox::Ok) {
    setTextFormat(Qt::PlainText);
    setWindowModality(Qt::ApplicationModal);
}

void CentredMessageBox::showEvent(QShowEvent* event) {
    // The box settles its size in the base showEvent; centre it after that.
    QMessageBox::showEvent(event);
    MoveToScreenCentre(*this);
}
