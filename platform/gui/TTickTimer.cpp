/*
 * Keeps one timer's settings and borrows its platform timer from the shared handler, which lives
 * while timers hold it. Enabled and the platform timer are separate states, so a zero interval can
 * stop the ticks while Enabled stays set.
 */
#include "TTickTimer.h"

#include "TTickTimerHandler.h"

TTickTimer::TTickTimer() {
    TTickTimerHandler::Acquire();
}

TTickTimer::~TTickTimer() {
    // Must come before Release(), which may destroy the handler when the last user leaves.
    if (enabled_) Deactivate(true);
    // A timer paused by SetInterval(0) or an empty callback may hold no platform timer.
    TTickTimerHandler::Release();
}

void TTickTimer::SetOnTimer(Callback callback) {
    onTimer_ = std::move(callback);
    if (!onTimer_ && enabled_) Deactivate(false);
}

void TTickTimer::SetEnabled(bool on) {
    if (on)
        Activate();
    else
        Deactivate(true);
}

void TTickTimer::SetInterval(std::uint32_t ms) {
    if (ms == interval_) return;
    interval_ = ms;
    if (!enabled_) return;
    if (ms != 0)
        Activate();
    else
        Deactivate(false);
}

bool TTickTimer::Activate() {
    if (interval_ == 0) return false;
    // Stopping first keeps ActiveCount from counting a restart twice, and leaves Enabled false if
    // the new start fails.
    if (enabled_) Deactivate(true);
    TTickTimerHandler* handler = SharedTimerHandler();
    if (!handler) return false;
    timerId_ = handler->StartTimer(this, interval_);
    if (timerId_ == 0) return false;
    enabled_ = true;
    ++handler->ActiveCount;
    return true;
}

void TTickTimer::Deactivate(bool clear) {
    if (clear) enabled_ = false;
    TTickTimerHandler* handler = SharedTimerHandler();
    if (!handler || !handler->KillTimer(timerId_)) return;
    timerId_ = 0;
    if (handler->ActiveCount > 0) --handler->ActiveCount;
}
