#include "SimChannel.h"

#include <algorithm>

SimChannel::SimChannel(std::uint32_t length, TrackTags tags, EndSink sink,
                       std::function<void(SimChannel*)> onGone)
    : length_(length), tags_(std::move(tags)), sink_(std::move(sink)), onGone_(std::move(onGone)) {}

SimChannel::~SimChannel() {
    if (onGone_) onGone_(this);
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
    position_ = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(position_) + ms, length_));
    // Like the real stream, an ended channel keeps "running" frozen at its end.
    if (position_ == length_) sink_(serial_, false);
}
