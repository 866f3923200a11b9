#pragma once
// An interval timer whose ticks arrive on the UI thread's event loop, between other
// handlers. Created stopped with an interval of 1000 ms.
#include <cstdint>
#include <functional>

class TTickTimer {
  public:
    using Callback = std::function<void(TTickTimer*)>;

    TTickTimer();
    ~TTickTimer();
    TTickTimer(const TTickTimer&) = delete;
    TTickTimer& operator=(const TTickTimer&) = delete;

    // An empty callback stops the platform timer of a running timer but keeps Enabled.
    void SetOnTimer(Callback callback);
    const Callback& OnTimer() const { return onTimer_; }

    void SetEnabled(bool on);
    bool Enabled() const { return enabled_; }

    // Restarts a running timer with the new period; 0 pauses it but keeps Enabled.
    void SetInterval(std::uint32_t ms);
    std::uint32_t Interval() const { return interval_; }

    // Starts (or restarts) the platform timer; false when Interval is 0 or it fails.
    bool Activate();
    // Stops the platform timer; `clear` also clears Enabled.
    void Deactivate(bool clear);

    // True while a platform timer runs for this object.
    bool Running() const { return timerId_ != 0; }

  private:
    bool enabled_ = false;
    std::uint32_t interval_ = 1000;
    Callback onTimer_;
    int timerId_ = 0;
};
