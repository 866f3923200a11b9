/*
 * Turns the application's mouse, key and wheel events into the showing and hiding of one hint
 * window. The event filter passes pointer moves to PointerOver, which finds the control and
 * restarts the rest timer; when the timer runs out, ShowHint reads the control's hint and places
 * the window. The filter returns false throughout, so the widgets still get their events.
 */
#include "THintController.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include "Control.h"

namespace {
constexpr int kRestMs = 500;
constexpr int kBelowPointer = 20;  // keeps the box clear of the pointer's image

// Climbs from a child widget to the control that holds it, but not past a window, so a dialog does
// not show the hint of a control that owns it.
Control* ControlOf(QObject* watched) {
    for (QObject* o = watched; o; o = o->parent()) {
        if (auto* control = qobject_cast<Control*>(o)) return control;
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
    }
    return nullptr;
}
}  // namespace

THintController::THintController(QObject* parent)
    : QObject(parent), window_(std::make_unique<TSkinHint>()) {
    rest_.setSingleShot(true);
    rest_.setInterval(kRestMs);
    connect(&rest_, &QTimer::timeout, this, &THintController::ShowHint);
    qApp->installEventFilter(this);
}

THintController::~THintController() {
    qApp->removeEventFilter(this);
}

void THintController::CancelHint() {
    rest_.stop();
    window_->hide();
}

bool THintController::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType() || watched == window_.get()) return false;
    switch (event->type()) {
        case QEvent::Enter:
            PointerOver(watched, static_cast<QEnterEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseMove:
            PointerOver(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            break;
        case QEvent::Leave:
            // A leave from a child inside the control is ignored, as the pointer may still be over
            // the control.
            if (watched == target_) {
                CancelHint();
                target_ = nullptr;
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            // target_ stays, so the next move over the same control starts the wait again.
            CancelHint();
            break;
        default:
            break;
    }
    return false;
}

void THintController::PointerOver(QObject* watched, QPoint globalPos) {
    Control* control = ControlOf(watched);
    if (!control || control == window_.get()) return;
    globalPos_ = globalPos;
    if (control != target_) {
        CancelHint();
        target_ = control;
        rest_.start();
        return;
    }
    if (window_->isVisible()) {
        // The control sees this move only after the filter: look at its hint afterwards.
        QMetaObject::invokeMethod(this, &THintController::CheckHintText, Qt::QueuedConnection);
        return;
    }
    // Each move starts the wait afresh, so the time counts from the last one.
    rest_.start();
}

void THintController::CheckHintText() {
    if (!window_->isVisible() || !target_ || target_->Hint() == window_->Caption()) return;
    window_->hide();
    rest_.start();
}

void THintController::ShowHint() {
    // target_ is a QPointer and reads null if the control was destroyed during the wait.
    if (!target_ || !target_->isVisible()) return;
    if (ShowHintEnabled && !ShowHintEnabled()) return;
    const QString text = target_->Hint();
    if (text.isEmpty()) return;
    QRect rect = TSkinHint::CalcHintRect(text);
    rect.moveTo(globalPos_ + QPoint(0, kBelowPointer));
    window_->ActivateHint(rect, text);
}
