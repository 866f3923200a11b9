#include "SimChannel.h"

#include <algorithm>
#include <utility>

SimChannel::SimChannel(std::uint32_t length, TrackTags tags, EndSink sink,
                       std::function<void(SimChannel*)> onGone)
    : length_(length), tags_(std::move(tags)), sink_(std::move(sink)), onGone_(std::move(onGone)) {}

SimChannel::~SimChannel() {
    if (after_ && after_->next_ == this) after_->next_ = nullptr;
    if (next_ && next_->after_ == this) next_->after_ = nullptr;
    if (onGone_) onGone_(this);
}

std::unique_ptr<MediaChannel> SimChannel::Cue(const std::string& path, std::int32_t volume,
                                              EndSink sink, StartSink started,
                                              std::chrono::milliseconds) {
    if (!maker_ || position_ >= length_) return nullptr;
    std::unique_ptr<SimChannel> cued = maker_(path, volume, std::move(sink));
    if (!cued) return nullptr;
    cued->started_ = std::move(started);
    cued->after_ = this;
    next_ = cued.get();
    return cued;
}

void SimChannel::SeekTo(std::uint32_t ms) {
    ++serial_;
    position_ = std::min(ms, length_);
}

bool SimChannel::Position(std::uint32_t& ms) const {
    ms = position_;
    return true;
}

void SimChannel::Advance(std::uint32_t ms) {
    if (!running_ || position_ >= length_) return;
    const std::uint64_t reached = std::uint64_t(position_) + ms;
    position_ = std::uint32_t(std::min<std::uint64_t>(reached, length_));
    if (position_ < length_) return;
    // Like the real stream, an ended channel keeps "running" frozen at its end.
    SimChannel* next = std::exchange(next_, nullptr);
    if (!next) {
        sink_(serial_, false);
        return;
    }
    // The cued file goes on with the rest of the advance, in the same step.
    next->after_ = nullptr;
    next->running_ = true;
    next->position_ = std::uint32_t(std::min<std::uint64_t>(reached - length_, next->length_));
    const StartSink started = next->started_;
    const EndSink nextEnded = next->position_ == next->length_ ? next->sink_ : EndSink();
    sink_(serial_, false);
    if (started) started();
    // A file shorter than the rest of the advance ends in it as well.
    if (nextEnded) nextEnded(next->serial_, false);
}
