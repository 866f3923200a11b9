#pragma once
// A stream of a given length on SimMediaDevice's clock: it moves only when the test
// advances the clock, and reports its end synchronously from that call. A channel cued
// behind it starts at its end with what is left of that advance.
#include <functional>
#include <memory>
#include <string>

#include "MediaChannel.h"

class SimChannel : public MediaChannel {
  public:
    // Makes the channel for a cued file (null when it does not open); given by the device.
    using Maker = std::function<std::unique_ptr<SimChannel>(const std::string& path,
                                                            std::int32_t volume, EndSink sink)>;

    // onGone runs from the destructor, so the owner stops advancing this channel.
    SimChannel(std::uint32_t length, TrackTags tags, EndSink sink,
               std::function<void(SimChannel*)> onGone);
    ~SimChannel() override;

    std::uint32_t Length() const override { return length_; }
    void Start() override { running_ = true; }
    void Halt() override { running_ = false; }
    void SeekTo(std::uint32_t ms) override;
    bool Position(std::uint32_t& ms) const override;
    void SetVolume(std::int32_t value) override { volume_ = value; }
    void SetGainMode(GainMode mode) override { gainMode_ = mode; }
    std::uint32_t Serial() const override { return serial_; }
    const TrackTags& Tags() const override { return tags_; }
    std::unique_ptr<MediaChannel> Cue(const std::string& path, std::int32_t volume, EndSink sink,
                                      StartSink started, std::chrono::milliseconds wait) override;

    void SetMaker(Maker maker) { maker_ = std::move(maker); }
    void Advance(std::uint32_t ms);
    void Fail() { sink_(serial_, true); }
    bool Running() const { return running_; }
    std::int32_t Volume() const { return volume_; }
    GainMode StreamGainMode() const { return gainMode_; }

  private:
    std::uint32_t length_;
    TrackTags tags_;
    EndSink sink_;
    std::function<void(SimChannel*)> onGone_;
    Maker maker_;
    SimChannel* next_ = nullptr;   // cued to follow this one
    SimChannel* after_ = nullptr;  // the channel this one is cued behind, until the join
    StartSink started_;
    std::uint32_t position_ = 0;
    std::uint32_t serial_ = 0;
    std::int32_t volume_ = 1000;
    GainMode gainMode_ = GainMode::Album;
    bool running_ = false;
};
