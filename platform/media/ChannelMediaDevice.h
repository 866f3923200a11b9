#pragma once
// The device rules (ids, modes, end-of-play and notifications) over MediaChannel streams.
// Subclasses only create channels. Every command runs on the device's thread.
#include <map>
#include <memory>

#include "MediaChannel.h"
#include "MediaDevice.h"

class ChannelMediaDevice : public MediaDevice {
  public:
    std::uint16_t Open(const std::string& path, const std::string& deviceType) override;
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
    const TrackTags& Tags(std::uint16_t id) override;
    std::uint16_t Cue(std::uint16_t id, const std::string& path,
                      const std::string& deviceType) override;

  protected:
    // A prerolled channel for path at volume (0..1000), or null when it cannot be played.
    // The sink may be called after the channel is gone; the device drops such reports.
    virtual std::unique_ptr<MediaChannel> CreateChannel(const std::string& path,
                                                        std::int32_t volume,
                                                        MediaChannel::EndSink sink) = 0;
    // Closes every open channel (a subclass's destructor calls it while its channels'
    // dependencies still exist).
    void CloseAll();

  private:
    struct Entry {
        std::unique_ptr<MediaChannel> channel;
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

    std::map<std::uint16_t, Entry> entries_;
    std::uint16_t lastId_ = 0;
    std::uint64_t nextGeneration_ = 1;
    // The last volume set on an open id; new opens start with it, so a muted player never
    // sounds the first moments of a track at full volume.
    std::int32_t volume_ = 1000;
};
