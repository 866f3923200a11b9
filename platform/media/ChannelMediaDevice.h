#pragma once
// The device rules (ids, modes, end-of-play and notifications) over MediaChannel streams.
// Subclasses only create channels. Every command runs on the device's thread.
#include <functional>
#include <map>
#include <memory>

#include "MediaChannel.h"
#include "MediaDevice.h"

class ChannelMediaDevice : public MediaDevice {
  public:
    std::uint16_t Open(const std::string& path, const std::string& deviceType) override;
    bool Opening(std::uint16_t id) override;
    void Close(std::uint16_t id) override;
    void Play(std::uint16_t id) override;
    void Stop(std::uint16_t id) override;
    void Pause(std::uint16_t id) override;
    void Resume(std::uint16_t id) override;
    void Seek(std::uint16_t id, std::uint32_t ms) override;
    void SeekToStart(std::uint16_t id) override { Seek(id, 0); }
    void SetTimeFormat(std::uint16_t id, std::uint32_t format) override;
    std::uint32_t Length(std::uint16_t id) override;
    std::uint32_t TrackLength(std::uint16_t id, std::uint32_t track) override;
    std::uint32_t Position(std::uint16_t id) override;
    std::uint8_t Mode(std::uint16_t id) override;
    void SetVolume(std::uint16_t id, std::int32_t value) override;
    void SetGainMode(GainMode mode) override;
    const TrackTags& Tags(std::uint16_t id) override;
    std::uint16_t Cue(std::uint16_t id, const std::string& path,
                      const std::string& deviceType) override;

  protected:
    // How long a cue may hold the caller for its file to be ready.
    virtual std::chrono::milliseconds CueWait() const { return std::chrono::milliseconds(100); }
    // A prerolled channel for path at volume (0..1000), or null when it cannot be played.
    // The sink may be called after the channel is gone; the device drops such reports.
    virtual std::unique_ptr<MediaChannel> CreateChannel(const std::string& path,
                                                        std::int32_t volume,
                                                        MediaChannel::EndSink sink) = 0;
    // Closes every open channel (a subclass's destructor calls it while its channels'
    // dependencies still exist).
    void CloseAll();

    // An open still under way; dropping it abandons the open.
    class PendingChannel {
      public:
        virtual ~PendingChannel() = default;
    };
    // Takes the channel of a pending open, or null when the file cannot be played.
    using ChannelReady = std::function<void(std::unique_ptr<MediaChannel>)>;
    struct ChannelStart {
        std::unique_ptr<MediaChannel> channel;    // opened already
        std::unique_ptr<PendingChannel> pending;  // or under way: ready follows
    };
    // Starts opening path: done at once (a channel, or neither when the file cannot be
    // played), or pending, with ready called later on the device's thread unless the pending
    // open is dropped first. By default CreateChannel, done at once.
    virtual ChannelStart BeginChannel(const std::string& path, std::int32_t volume,
                                      MediaChannel::EndSink sink, ChannelReady ready);

  private:
    struct Entry {
        std::unique_ptr<MediaChannel> channel;    // null while the open is under way
        std::unique_ptr<PendingChannel> opening;  // the open under way
        // Until the open is done: cached is where a seek asked to start.
        std::uint64_t generation = 0;
        std::uint32_t length = 0;
        std::uint32_t cached = 0;  // position while not playing
        std::uint8_t mode = ModeStopped;
        bool atEnd = false;           // position == length
        bool pending = false;         // a play awaits its notification
        bool failed = false;          // the stream broke; it plays no more
        std::uint16_t cue = 0;        // the id cued to follow this one
        std::uint16_t cuedAfter = 0;  // the id this one waits to follow; 0 once joined
    };

    Entry* Find(std::uint16_t id);
    // Found, and not a cue still waiting for its join (which takes no stream command).
    Entry* FindActive(std::uint16_t id);
    // The next free id after the last successful open or cue; 0 is never an id.
    std::uint16_t NextId() const;
    void OnJoin(std::uint16_t id, std::uint64_t generation);
    std::uint32_t CurrentPosition(Entry& e);
    void Settle(std::uint16_t id, Entry& e);
    void EndPending(std::uint16_t id, Entry& e, NotifyCode code);
    void OnEnd(std::uint16_t id, std::uint64_t generation, std::uint32_t serial, bool failed);
    void OnOpened(std::uint16_t id, std::uint64_t generation,
                  std::unique_ptr<MediaChannel> channel);

    std::map<std::uint16_t, Entry> entries_;
    std::uint16_t lastId_ = 0;
    std::uint64_t nextGeneration_ = 1;
    // The last volume set on an open id; new opens start with it, so a muted player never
    // sounds the first moments of a track at full volume.
    std::int32_t volume_ = 1000;
    GainMode gainMode_ = GainMode::Album;
};
