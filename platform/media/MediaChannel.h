#pragma once
// One opened, prerolled file under a ChannelMediaDevice: the raw stream operations,
// without the device's mode and notification rules.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "GainMode.h"
#include "TrackTags.h"

class MediaChannel {
  public:
    // Reports the end of the stream (failed: a stream error) on the device's thread.
    // serial is Serial() at the moment the stream ended, so ends from before a seek are
    // recognisably stale.
    using EndSink = std::function<void(std::uint32_t serial, bool failed)>;
    // Reports on the device's thread that a cued channel is heard: the one it follows ended.
    using StartSink = std::function<void()>;

    virtual ~MediaChannel() = default;

    virtual std::uint32_t Length() const = 0;  // ms, fixed when opened
    virtual void Start() = 0;                  // run from the current position
    virtual void Halt() = 0;                   // hold at the current position
    // Moves a halted stream to ms (<= Length()) without waiting for it to get there;
    // Position reports ms until it has, and Start may follow at once.
    virtual void SeekTo(std::uint32_t ms) = 0;
    // Current stream position in ms; false when the stream cannot tell.
    virtual bool Position(std::uint32_t& ms) const = 0;
    virtual void SetVolume(std::int32_t value) = 0;  // 0..1000
    // Which of the file's ReplayGain tags the stream plays at, from the next moment on.
    virtual void SetGainMode(GainMode mode) = 0;
    // Counts seeks; an end reported under an older serial is stale.
    virtual std::uint32_t Serial() const = 0;
    // What the file's tags said, read while it opened; fixed for the channel's life.
    virtual const TrackTags& Tags() const = 0;

    // A prerolled channel for path at volume that goes on from this one's end in the same
    // stream, its first sample right after this one's last; null when it cannot (the file
    // does not play, or the stream takes no cue). Until then it waits and takes no stream
    // operation; at the join this one reports its end and the new one `started`. A file not
    // ready within wait is not cued (the caller's thread waits no longer than that).
    virtual std::unique_ptr<MediaChannel> Cue(const std::string& path, std::int32_t volume,
                                              EndSink sink, StartSink started,
                                              std::chrono::milliseconds wait) {
        (void)path, (void)volume, (void)sink, (void)started, (void)wait;
        return nullptr;
    }
};
