#include "GstMediaDevice.h"

#include <algorithm>

#include "GstBackend.h"
#include "GstOpenJob.h"

// The device's hold on an open under way: letting go abandons it.
class GstMediaDevice::PendingOpen : public PendingChannel {
  public:
    explicit PendingOpen(std::shared_ptr<GstOpenJob> job) : job_(std::move(job)) {}
    ~PendingOpen() override { job_->Cancel(); }
    PendingOpen(const PendingOpen&) = delete;
    PendingOpen& operator=(const PendingOpen&) = delete;

  private:
    std::shared_ptr<GstOpenJob> job_;
};

// GStreamer is loaded and started by the first open, so the window appears without it.
GstMediaDevice::GstMediaDevice() = default;

void GstMediaDevice::Prepare() {
    GstBackend::WarmUpInBackground();
}

GstMediaDevice::~GstMediaDevice() {
    CloseAll();
    // Abandoned opens let go within a poll of their preroll wait; a length scan under way
    // runs to its own bound.
    for (const auto& job : jobs_) {
        job->Cancel();
        job->Join();
    }
    GstBackend::WaitForWarmUp();
}

std::unique_ptr<MediaChannel> GstMediaDevice::CreateChannel(const std::string& path,
                                                            std::int32_t volume,
                                                            MediaChannel::EndSink sink) {
    const GstChannelOpener open = GstBackend::Opener();
    if (!open) return nullptr;
    return std::unique_ptr<MediaChannel>(
        open(path, sink_, volume, Receiver(), std::move(sink), nullptr));
}

ChannelMediaDevice::ChannelStart GstMediaDevice::BeginChannel(const std::string& path,
                                                              std::int32_t volume,
                                                              MediaChannel::EndSink sink,
                                                              ChannelReady ready) {
    std::erase_if(jobs_, [](const std::shared_ptr<GstOpenJob>& job) {
        if (!job->Finished()) return false;
        job->Join();
        return true;
    });
    const GstChannelOpener open = GstBackend::Opener();
    if (!open) return {};
    std::shared_ptr<GstOpenJob> job =
        GstOpenJob::Start(open, path, sink_, volume, Receiver(), std::move(sink));
    jobs_.push_back(job);
    // A zero wait always leaves the open under way, however fast the file is.
    if (openWait_.count() > 0 && job->WaitFor(openWait_)) return {job->Take(), nullptr};
    job->HandOverLater(std::move(ready));
    return {nullptr, std::make_unique<PendingOpen>(std::move(job))};
}
