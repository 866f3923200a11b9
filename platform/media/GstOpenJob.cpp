/*
 * Runs one blocking open on its own thread and passes on the channel it makes. A result that comes
 * within WaitFor is collected with Take; otherwise HandOverLater leaves a callback, and whichever
 * of Run and HandOverLater comes second posts the hand-over. Cancel and Run meet under mutex_, so
 * either Cancel finds the finished channel or Run sees the flag and gives the channel up itself.
 */
#include "GstOpenJob.h"

#include <QMetaObject>
#include <QObject>

std::shared_ptr<GstOpenJob> GstOpenJob::Start(GstChannelOpener open, std::string path,
                                              std::string sinkDescription, std::int32_t volume,
                                              QObject* receiver, MediaChannel::EndSink endSink) {
    std::shared_ptr<GstOpenJob> job(new GstOpenJob(receiver));
    // The thread holds the job until it returns; its owner joins it before letting go.
    job->thread_ =
        std::thread([job, open, path = std::move(path), sink = std::move(sinkDescription), volume,
                     endSink = std::move(endSink)]() mutable {
            job->Run(open, path, sink, volume, std::move(endSink));
            job->finished_ = true;
        });
    return job;
}

GstOpenJob::~GstOpenJob() {
    // The thread's own lambda may drop the last reference, and a thread cannot join itself;
    // destroying a joinable std::thread would terminate the process.
    if (thread_.joinable()) thread_.detach();
}

void GstOpenJob::Run(GstChannelOpener open, const std::string& path,
                     const std::string& sinkDescription, std::int32_t volume,
                     MediaChannel::EndSink endSink) {
    std::unique_ptr<MediaChannel> channel(
        open(path, sinkDescription, volume, receiver_, std::move(endSink), &cancelled_));
    std::unique_lock lock(mutex_);
    if (cancelled_) {
        // Nobody takes it. Its queued bus messages reach it on the receiver's thread, so it
        // goes there too, after them (or with the receiver).
        if (channel) {
            QMetaObject::invokeMethod(
                receiver_, [gone = std::shared_ptr<MediaChannel>(std::move(channel))] {},
                Qt::QueuedConnection);
        }
        return;
    }
    result_ = std::move(channel);
    opened_ = true;
    if (ready_) PostHandOver();
    done_.notify_all();
}

bool GstOpenJob::WaitFor(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // A failed open sets opened_ too, so an unplayable file ends the wait early with a null
    // result.
    return done_.wait_for(lock, wait, [this] { return opened_; });
}

std::unique_ptr<MediaChannel> GstOpenJob::Take() {
    const std::lock_guard lock(mutex_);
    return std::move(result_);
}

void GstOpenJob::HandOverLater(Ready ready) {
    const std::lock_guard lock(mutex_);
    ready_ = std::move(ready);
    if (opened_) PostHandOver();
}

void GstOpenJob::PostHandOver() {
    // Dropped with the receiver: the owner then cancels and releases the result itself.
    QMetaObject::invokeMethod(
        receiver_, [job = shared_from_this()] { job->HandOver(); }, Qt::QueuedConnection);
}

void GstOpenJob::HandOver() {
    std::unique_lock lock(mutex_);
    if (cancelled_ || !ready_) return;
    std::unique_ptr<MediaChannel> channel = std::move(result_);
    Ready ready = std::move(ready_);
    // ready runs without the lock, so it may cancel this job, which takes the same mutex.
    lock.unlock();
    ready(std::move(channel));
}

void GstOpenJob::Cancel() {
    std::unique_lock lock(mutex_);
    cancelled_ = true;
    std::unique_ptr<MediaChannel> channel = std::move(result_);
    ready_ = nullptr;
    // Declared after the lock, the channel would otherwise be destroyed with the mutex still held.
    lock.unlock();
}

void GstOpenJob::Join() {
    if (thread_.joinable()) thread_.join();
}
