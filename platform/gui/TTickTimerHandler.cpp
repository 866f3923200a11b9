#include "TTickTimerHandler.h"

#include <QTimerEvent>
#include <chrono>

#include "TTickTimer.h"

// The process's one handler. A handler that outlives every timer is destroyed at exit.
struct SharedHandlerHolder {
    TTickTimerHandler* handler = nullptr;
    ~SharedHandlerHolder() { delete handler; }
};

namespace {
TTickTimerHandler*& Shared() {
    static SharedHandlerHolder holder;
    return holder.handler;
}
}  // namespace

TTickTimerHandler* SharedTimerHandler() {
    return Shared();
}

TTickTimerHandler* TTickTimerHandler::Acquire() {
    TTickTimerHandler*& shared = Shared();
    if (!shared) shared = new TTickTimerHandler();
    ++shared->UserCount;
    return shared;
}

void TTickTimerHandler::Release() {
    TTickTimerHandler*& shared = Shared();
    if (!shared) return;
    if (shared->UserCount > 0) --shared->UserCount;
    if (shared->UserCount > 0) return;
    TTickTimerHandler* handler = shared;
    shared = nullptr;
    // A timer destroyed inside its own tick: the handler is still on the stack.
    if (handler->dispatchDepth_ > 0)
        handler->deleteLater();
    else
        delete handler;
}

TTickTimerHandler::~TTickTimerHandler() {
    for (const auto& [id, timer] : timers_) killTimer(id);
}

int TTickTimerHandler::StartTimer(TTickTimer* timer, std::uint32_t ms) {
    const int id = startTimer(std::chrono::milliseconds(ms), Qt::PreciseTimer);
    if (id != 0) timers_[id] = timer;
    return id;
}

bool TTickTimerHandler::KillTimer(int id) {
    auto it = timers_.find(id);
    if (id == 0 || it == timers_.end()) return false;
    timers_.erase(it);
    killTimer(id);
    return true;
}

void TTickTimerHandler::timerEvent(QTimerEvent* event) {
    auto it = timers_.find(event->timerId());
    if (it == timers_.end()) return;
    TTickTimer* timer = it->second;
    // A copy: the callback may replace itself or destroy its timer.
    const TTickTimer::Callback callback = timer->OnTimer();
    if (!callback) return;
    ++dispatchDepth_;
    callback(timer);
    --dispatchDepth_;
}
