#pragma once
// The media device on GStreamer: one prerolled decoding pipeline per open file. Open waits
// (bounded) for the preroll, so a missing, empty or undecodable file fails at once with id 0.
#include <string>

#include "ChannelMediaDevice.h"

class GstMediaDevice : public ChannelMediaDevice {
  public:
    GstMediaDevice();
    ~GstMediaDevice() override;

    // Test hook: the audio sink as a launch description ("fakesink sync=true", or
    // "wavenc ! filesink location=..."); empty means autoaudiosink. Applies to later opens.
    void SetAudioSinkDescription(const std::string& description) { sink_ = description; }

    // Loads GStreamer and the plugins of a first play on a thread of its own.
    void Prepare() override;

  protected:
    std::unique_ptr<MediaChannel> CreateChannel(const std::string& path, std::int32_t volume,
                                                MediaChannel::EndSink sink) override;

  private:
    std::string sink_;
};
