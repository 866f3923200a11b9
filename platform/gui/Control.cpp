#include "Control.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

Control::Control(QWidget* parent) : QWidget(parent), buffer_(0, 0, QImage::Format_RGB32) {
    // The buffer covers every pixel, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void Control::PaintNow() {
    if (isVisible())
        repaint();
    else
        Paint();
}

bool Control::ResizeBuffer(int width, int height, bool keep) {
    width = std::max(0, width);
    height = std::max(0, height);
    if (buffer_.width() == width && buffer_.height() == height) return false;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (keep && !buffer_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, buffer_);
    }
    buffer_ = std::move(next);
    return true;
}

bool Control::Visible() const {
    return !(testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden));
}

void Control::paintEvent(QPaintEvent*) {
    Paint();
    QPainter p(this);
    p.drawImage(0, 0, buffer_);
}

void Control::SetPointerInside(bool inside) {
    if (inside == pointerInside_) return;
    pointerInside_ = inside;
    if (inside)
        MouseEnter();
    else
        MouseLeave();
}

void Control::enterEvent(QEnterEvent*) {
    SetPointerInside(true);
}

void Control::leaveEvent(QEvent*) {
    SetPointerInside(false);
}

void Control::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    // A press is made over the control, whether or not an enter event came first.
    SetPointerInside(true);
    if (e->button() == Qt::LeftButton) clickPending_ = true;
    MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void Control::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    SetPointerInside(true);
    // The second press of a double click is a press of its own, but starts no click.
    if (e->button() == Qt::LeftButton) clickPending_ = false;
    DblClick(e->button(), pt.x(), pt.y());
    MouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void Control::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton && clickPending_) {
        clickPending_ = false;
        if (rect().contains(pt)) Click();
    }
    MouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    // A release outside ends the implicit grab: the pointer has left.
    if (!rect().contains(pt)) SetPointerInside(false);
}

void Control::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    MouseMove(e->modifiers(), pt.x(), pt.y());
    // While a button holds the implicit grab Qt sends no enter/leave; the platform's
    // enter and leave notifications still come, so derive them from the moves.
    if (e->buttons() != Qt::NoButton) SetPointerInside(rect().contains(pt));
}

void Control::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    KeyDown(key, e->modifiers());
    if (key != 0 && !e->text().isEmpty()) {
        QChar ch = e->text().at(0);
        KeyPress(ch);
        if (ch.isNull()) key = 0;
    }
    if (key == 0)
        e->accept();
    else
        e->ignore();
}

void Control::wheelEvent(QWheelEvent* e) {
    const QPoint pt = e->position().toPoint();
    if (MouseWheel(e->modifiers(), e->angleDelta().y(), pt.x(), pt.y()))
        e->accept();
    else
        e->ignore();
}

void Control::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) EnabledChanged();
}

void Control::focusInEvent(QFocusEvent* e) {
    switch (e->reason()) {
        case Qt::MouseFocusReason:
            focusCue_ = false;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;  // the focus comes back where it was, as it was
        default:
            focusCue_ = true;
            break;
    }
    QWidget::focusInEvent(e);
    Invalidate();
}

void Control::ShowFocusCue() {
    if (focusCue_) return;
    focusCue_ = true;
    Invalidate();
}

void Control::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    Invalidate();
}
