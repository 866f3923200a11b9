#pragma once
// The media device on GStreamer: one prerolled decoding pipeline per open file. A file
// opens on a thread of its own; Open waits a moment for it, so a missing, empty or
// undecodable file mostly fails at once with id 0, and returns with the open under way
// when the file takes longer (see MediaDevice).
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ChannelMediaDevice.h"

class GstOpenJob;

class GstMediaDevice : public ChannelMediaDevice {
  public:
    // How long Open waits for a file before it returns with the open under way.
    static constexpr std::chrono::milliseconds kOpenWait{80};

    GstMediaDevice();
    ~GstMediaDevice() override;

    // Test hook: the audio sink as a launch description ("fakesink sync=true", or
    // "wavenc ! filesink location=..."); empty means autoaudiosink. Applies to later opens.
    void SetAudioSinkDescription(const std::string& description) { sink_ = description; }
    // Test hook: how long later opens wait before they return under way (kOpenWait); zero
    // returns every open under way.
    void SetOpenWait(std::chrono::milliseconds wait) { openWait_ = wait; }

    // Loads GStreamer and the plugins of a first play on a thread of its own.
    void Prepare() override;

  protected:
    // A cue holds the caller as long as an open may (the file is ready within a moment, or
    // it is not cued and opens in its turn).
    std::chrono::milliseconds CueWait() const override { return openWait_; }
    std::unique_ptr<MediaChannel> CreateChannel(const std::string& path, std::int32_t volume,
                                                MediaChannel::EndSink sink) override;
    ChannelStart BeginChannel(const std::string& path, std::int32_t volume,
                              MediaChannel::EndSink sink, ChannelReady ready) override;

  private:
    class PendingOpen;
    std::string sink_;
    std::chrono::milliseconds openWait_ = kOpenWait;
    // Opens whose thread may still run; joined once finished, and all at the end.
    std::vector<std::shared_ptr<GstOpenJob>> jobs_;
};
