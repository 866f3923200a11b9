#pragma once
// The one hidden object that runs the platform timers of every TTickTimer. It exists
// while at least one TTickTimer lives: the first timer creates it, the last one
// destroys it. Timer ids returned by startTimer map back to their timer objects.
#include <QObject>
#include <cstdint>
#include <unordered_map>

class TTickTimer;

class TTickTimerHandler : public QObject {
    Q_OBJECT
  public:
    std::uint32_t UserCount = 0;    // live TTickTimer objects
    std::uint32_t ActiveCount = 0;  // platform timers currently running

    // The shared handler, created on demand; its UserCount counts the caller in.
    static TTickTimerHandler* Acquire();
    // Counts a timer out; the last one destroys the shared handler.
    static void Release();

    // Starts a platform timer for `timer`; returns its id, or 0 on failure.
    int StartTimer(TTickTimer* timer, std::uint32_t ms);
    // Kills a running platform timer; false when the id is not running.
    bool KillTimer(int id);

  protected:
    // Runs on the UI thread from the event loop, never inside another handler.
    void timerEvent(QTimerEvent* event) override;

  private:
    TTickTimerHandler() = default;
    ~TTickTimerHandler() override;
    friend struct SharedHandlerHolder;

    std::unordered_map<int, TTickTimer*> timers_;
    int dispatchDepth_ = 0;
};

// The shared handler, or nullptr while no TTickTimer exists.
TTickTimerHandler* SharedTimerHandler();
