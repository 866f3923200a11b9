/*
 * Holds closed pipelines in a queue and tears each down on a worker thread once its time has come.
 * Release stamps the due time and Add queues the entry, starting the worker on first use.
 * ReleaseAllNow instead takes the whole queue and tears it down on its caller's thread. The mutex
 * guards the queue and the stop flag, and teardown itself runs outside it.
 */
#include "GstReaper.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {
using Clock = std::chrono::steady_clock;

struct Closed {
    Clock::time_point due;
    ElementRef pipeline;
    BusRef bus;
};

void TearDown(Closed& closed) {
    // An element must be in NULL before its last reference goes, so this comes ahead of the
    // resets.
    gst_element_set_state(closed.pipeline.get(), GST_STATE_NULL);
    if (closed.bus) {
        // Queued messages hold references to the elements that posted them; flushing drops them
        // and makes the bus refuse later ones.
        gst_bus_set_flushing(closed.bus.get(), TRUE);
        while (MessageRef message{gst_bus_pop(closed.bus.get())}) {
        }
    }
    closed.bus.reset();
    closed.pipeline.reset();
}

class Reaper {
  public:
    static Reaper& Get() {
        static Reaper reaper;
        return reaper;
    }

    void Add(Closed closed) {
        {
            const std::lock_guard lock(mutex_);
            queue_.push_back(std::move(closed));
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        changed_.notify_all();
    }

    std::deque<Closed> TakeAll() {
        const std::lock_guard lock(mutex_);
        return std::exchange(queue_, {});
    }

    // At exit everything still kept goes at once.
    ~Reaper() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        // Joined without the lock, which Run needs in order to empty the queue and return.
        if (thread_.joinable()) thread_.join();
    }

  private:
    // Runs on the reaper's thread: never a streaming thread, so an element's last
    // reference may be dropped here.
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends on an empty queue only when stopping, so the worker leaves after the
            // last entry is gone.
            if (queue_.empty()) return;
            // Every entry gets the same delay, so looking at the front is enough: pipelines
            // released at 0 and 200 ms fall due at 500 and 700 ms.
            if (!stopping_ && Clock::now() < queue_.front().due) {
                // Looked at afresh after the wait: ReleaseAllNow may have emptied the queue.
                const Clock::time_point due = queue_.front().due;
                changed_.wait_until(lock, due);
                continue;
            }
            Closed closed = std::move(queue_.front());
            queue_.pop_front();
            // Add must not wait while a pipeline stops, so the entry is moved out and the lock let
            // go first.
            lock.unlock();
            TearDown(closed);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Closed> queue_;
    std::thread thread_;
    bool stopping_ = false;
};
}  // namespace

void GstReaper::Release(ElementRef pipeline, BusRef bus) {
    Reaper::Get().Add({Clock::now() + kKeep, std::move(pipeline), std::move(bus)});
}

void GstReaper::ReleaseAllNow() {
    for (Closed& closed : Reaper::Get().TakeAll()) TearDown(closed);
}
