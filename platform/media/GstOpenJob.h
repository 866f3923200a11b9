#pragma once
// One open of the GStreamer device on a thread of its own. The device waits a moment for
// it; an open that takes longer hands its channel over later, as a queued call on the
// receiver's thread, so the UI thread never waits for a slow or stuck file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GstBackend.h"
#include "MediaChannel.h"

class QObject;

class GstOpenJob : public std::enable_shared_from_this<GstOpenJob> {
  public:
    using Ready = std::function<void(std::unique_ptr<MediaChannel>)>;

    // Runs open on a new thread; the channel's ends go to endSink on receiver's thread.
    static std::shared_ptr<GstOpenJob> Start(GstChannelOpener open, std::string path,
                                             std::string sinkDescription, std::int32_t volume,
                                             QObject* receiver, MediaChannel::EndSink endSink);
    ~GstOpenJob();
    GstOpenJob(const GstOpenJob&) = delete;
    GstOpenJob& operator=(const GstOpenJob&) = delete;

    // Waits up to wait for the open to finish; true when it has (Take then has the result).
    bool WaitFor(std::chrono::milliseconds wait);
    // The opened channel, or null when the file cannot be played; once.
    std::unique_ptr<MediaChannel> Take();
    // From now on the result goes to ready, queued on the receiver's thread, unless the job
    // is cancelled before that call runs.
    void HandOverLater(Ready ready);
    // Abandons the open: its thread stops waiting, and what it makes is released on the
    // receiver's thread; a result already made is released here. Receiver's thread.
    void Cancel();
    // The thread has returned; Join then does not wait.
    bool Finished() const { return finished_.load(); }
    void Join();

  private:
    explicit GstOpenJob(QObject* receiver) : receiver_(receiver) {}
    void Run(GstChannelOpener open, const std::string& path, const std::string& sinkDescription,
             std::int32_t volume, MediaChannel::EndSink endSink);
    void PostHandOver();  // with mutex_ held
    void HandOver();

    QObject* receiver_;
    std::thread thread_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    bool opened_ = false;  // the open returned; result_ holds what it made
    std::unique_ptr<MediaChannel> result_;
    Ready ready_;
};
