/*
 * Simulates a media device over a table of files and a clock moved by hand. Commands are logged
 * and passed to ChannelMediaDevice, while the channels come from MakeChannel, whose caller owns
 * them; the device keeps raw pointers in channels_ and byId_, which a channel's destructor takes
 * out again. Advance and FailStreams drive those channels, whose end sinks run inside the call.
 * With opens held, requests wait in held_ until FinishOpens answers them.
 */
#include "SimMediaDevice.h"

#include <algorithm>

#include "SimChannel.h"

// Closing cannot be left to the base destructor: channels_, byId_ and held_ are gone by then, and
// a channel or held handle destroyed that late would still reach into them.
SimMediaDevice::~SimMediaDevice() {
    CloseAll();
}

std::unique_ptr<MediaChannel> SimMediaDevice::CreateChannel(const std::string& path,
                                                            std::int32_t volume,
                                                            MediaChannel::EndSink sink) {
    std::unique_ptr<SimChannel> channel = MakeChannel(path, volume, std::move(sink));
    // The id is known only once the base call returns, so the channel is left here for Open to
    // enter in byId_.
    opening_ = channel.get();
    return channel;
}

std::unique_ptr<SimChannel> SimMediaDevice::MakeChannel(const std::string& path,
                                                        std::int32_t volume,
                                                        MediaChannel::EndSink sink) {
    const auto it = files_.find(path);
    if (it == files_.end()) return nullptr;
    // Runs from the channel's destructor and keeps dead pointers out of both lists; byId_ is
    // searched by pointer because a channel does not know its id.
    auto onGone = [this](SimChannel* c) {
        channels_.erase(std::remove(channels_.begin(), channels_.end(), c), channels_.end());
        std::erase_if(byId_, [c](const auto& entry) { return entry.second == c; });
    };
    auto channel = std::make_unique<SimChannel>(it->second.length, it->second.tags, std::move(sink),
                                                std::move(onGone));
    channel->SetVolume(volume);
    // A cued channel also comes from MakeChannel and so gets a maker of its own, which lets files
    // be chained one behind another.
    channel->SetMaker([this](const std::string& p, std::int32_t v, MediaChannel::EndSink s) {
        std::unique_ptr<SimChannel> cued = MakeChannel(p, v, std::move(s));
        opening_ = cued.get();
        return cued;
    });
    channels_.push_back(channel.get());
    return channel;
}

// Dropping it abandons the held open.
class SimMediaDevice::HeldHandle : public PendingChannel {
  public:
    HeldHandle(SimMediaDevice& device, std::uint64_t key) : device_(device), key_(key) {}
    // Once FinishOpens has taken the entry, the key is no longer in held_ and this erases nothing.
    ~HeldHandle() override { device_.held_.erase(key_); }
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;

  private:
    SimMediaDevice& device_;
    std::uint64_t key_;
};

ChannelMediaDevice::ChannelStart SimMediaDevice::BeginChannel(const std::string& path,
                                                              std::int32_t volume,
                                                              MediaChannel::EndSink sink,
                                                              ChannelReady ready) {
    if (!holdOpens_) return ChannelMediaDevice::BeginChannel(path, volume, std::move(sink), {});
    const std::uint64_t key = nextHeld_++;
    held_[key] = {path, volume, std::move(sink), std::move(ready)};
    return {nullptr, std::make_unique<HeldHandle>(*this, key)};
}

void SimMediaDevice::FinishOpens() {
    while (!held_.empty()) {
        // The entry leaves held_ before ready runs, so a handle dropped inside the callback finds
        // nothing to erase, and an open begun there while holding is on joins held_ and is
        // finished by this same loop.
        HeldOpen open = std::move(held_.begin()->second);
        held_.erase(held_.begin());
        log_.push_back("Opened " + open.path);
        // The table is consulted only now, so a file removed since the open began gives ready a
        // null channel.
        open.ready(CreateChannel(open.path, open.volume, std::move(open.sink)));
        opening_ = nullptr;
    }
}

void SimMediaDevice::Advance(std::uint32_t ms) {
    // Only what runs now moves: a cued file that starts in this step has its share already.
    std::vector<SimChannel*> running;
    // With a 5000 ms stream at 4000 and a long file cued behind it, Advance(3000) ends the first
    // and puts the second at 2000; if the second were picked up as well, it would land at 5000.
    for (SimChannel* c : channels_)
        if (c->Running()) running.push_back(c);
    // The sink of an earlier stream may have destroyed this one, so the pointer is looked up in
    // channels_ before it is used.
    for (SimChannel* c : running)
        if (std::find(channels_.begin(), channels_.end(), c) != channels_.end()) c->Advance(ms);
}

void SimMediaDevice::FailStreams() {
    const std::vector<SimChannel*> open = channels_;
    for (SimChannel* c : open) c->Fail();
}

std::int32_t SimMediaDevice::StreamVolume(std::uint16_t id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? -1 : it->second->Volume();
}

std::optional<GainMode> SimMediaDevice::StreamGainMode(std::uint16_t id) const {
    const auto it = byId_.find(id);
    if (it == byId_.end()) return std::nullopt;
    return it->second->StreamGainMode();
}

std::uint16_t SimMediaDevice::Open(const std::string& path, const std::string& deviceType) {
    // Cleared first so that a pointer left by an earlier call is not filed under this id.
    opening_ = nullptr;
    const std::uint16_t id = ChannelMediaDevice::Open(path, deviceType);
    if (id != 0 && opening_) byId_[id] = opening_;
    opening_ = nullptr;
    log_.push_back("Open " + path + " -> " + std::to_string(id));
    return id;
}

std::uint16_t SimMediaDevice::Cue(std::uint16_t id, const std::string& path,
                                  const std::string& deviceType) {
    opening_ = nullptr;
    // With cueing off the base is not asked, yet the refusal is still logged, with id 0.
    const std::uint16_t cued = cueing_ ? ChannelMediaDevice::Cue(id, path, deviceType) : 0;
    if (cued != 0 && opening_) byId_[cued] = opening_;
    opening_ = nullptr;
    log_.push_back("Cue " + std::to_string(id) + " " + path + " -> " + std::to_string(cued));
    return cued;
}

void SimMediaDevice::Close(std::uint16_t id) {
    log_.push_back("Close " + std::to_string(id));
    ChannelMediaDevice::Close(id);
}

void SimMediaDevice::Play(std::uint16_t id) {
    log_.push_back("Play " + std::to_string(id));
    ChannelMediaDevice::Play(id);
}

void SimMediaDevice::Stop(std::uint16_t id) {
    log_.push_back("Stop " + std::to_string(id));
    ChannelMediaDevice::Stop(id);
}

void SimMediaDevice::Pause(std::uint16_t id) {
    log_.push_back("Pause " + std::to_string(id));
    ChannelMediaDevice::Pause(id);
}

void SimMediaDevice::Resume(std::uint16_t id) {
    log_.push_back("Resume " + std::to_string(id));
    ChannelMediaDevice::Resume(id);
}

void SimMediaDevice::Seek(std::uint16_t id, std::uint32_t ms) {
    log_.push_back("Seek " + std::to_string(id) + " " + std::to_string(ms));
    ChannelMediaDevice::Seek(id, ms);
}

void SimMediaDevice::SeekToStart(std::uint16_t id) {
    log_.push_back("SeekToStart " + std::to_string(id));
    // Names the base Seek directly, so the log gets this one line and not a "Seek 1 0" from the
    // override above as well.
    ChannelMediaDevice::Seek(id, 0);
}

void SimMediaDevice::SetTimeFormat(std::uint16_t id, std::uint32_t format) {
    log_.push_back("SetTimeFormat " + std::to_string(id) + " " + std::to_string(format));
    ChannelMediaDevice::SetTimeFormat(id, format);
}

void SimMediaDevice::SetVolume(std::uint16_t id, std::int32_t value) {
    log_.push_back("SetVolume " + std::to_string(id) + " " + std::to_string(value));
    ChannelMediaDevice::SetVolume(id, value);
}

void SimMediaDevice::SetGainMode(GainMode mode) {
    const char* name = mode == GainMode::Off ? "off" : mode == GainMode::Track ? "track" : "album";
    log_.push_back(std::string("SetGainMode ") + name);
    ChannelMediaDevice::SetGainMode(mode);
}
