/*
 * A process-wide slot for at most one pipeline: Hold and Drop both exchange its content under the
 * mutex, and whatever comes out is shut down only after the lock is released.
 */
#include "GstHeldOutput.h"

#include <mutex>

#include "GstReaper.h"

namespace {
class Holder {
  public:
    static Holder& Get() {
        static Holder holder;
        return holder;
    }
    ElementRef Swap(ElementRef pipeline) {
        const std::lock_guard lock(mutex_);
        std::swap(held_, pipeline);
        return pipeline;
    }
    // At process exit, a pipeline still held must reach NULL before its last reference goes.
    ~Holder() {
        if (held_) gst_element_set_state(held_.get(), GST_STATE_NULL);
    }

  private:
    std::mutex mutex_;
    ElementRef held_;
};

void Stop(ElementRef pipeline) {
    if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_NULL);
}
}  // namespace

void GstHeldOutput::Hold(ElementRef pipeline) {
    Stop(Holder::Get().Swap(std::move(pipeline)));
}

bool GstHeldOutput::Drop(bool now) {
    ElementRef pipeline = Holder::Get().Swap(ElementRef());
    if (!pipeline) return false;
    if (now)
        Stop(std::move(pipeline));
    else
        GstReaper::Release(std::move(pipeline), BusRef());
    return true;
}
