#pragma once
// One decoding pipeline prerolled on one file (platform/ sources only). Bus messages leave the
// streaming threads through a sync handler and reach the owner's thread as queued calls.
#include <atomic>
#include <memory>
#include <string>

#include "GstRef.h"
#include "MediaChannel.h"

class QObject;

class GstChannel : public MediaChannel {
  public:
    // Prerolls path to PAUSED (bounded wait) and learns its length; null when the file
    // cannot be played. Ends are reported through sink, queued onto receiver's thread.
    static std::unique_ptr<GstChannel> Open(const std::string& path,
                                            const std::string& sinkDescription, std::int32_t volume,
                                            QObject* receiver, EndSink sink);
    ~GstChannel() override;

    std::uint32_t Length() const override { return length_; }
    void Start() override;
    void Halt() override;
    void SeekTo(std::uint32_t ms) override;
    bool Position(std::uint32_t& ms) const override;
    void SetVolume(std::int32_t value) override;
    std::uint32_t Serial() const override { return serial_.load(); }
    const TrackTags& Tags() const override { return tags_; }

  private:
    void DrainBus() const;
    // The pipeline's own answer: its audio clock, through a position query.
    bool ClockPosition(std::uint32_t& ms) const;
    void ForgetClockReading();
    GstChannel() = default;
    bool Preroll(const std::string& path, const std::string& sinkDescription);
    void ApplyVolume();
    void Listen();
    static GstBusSyncReply OnSyncMessage(GstBus* bus, GstMessage* message, gpointer self);

    ElementRef pipeline_;
    ElementRef volumeControl_;  // the output's volume element; null when it has none
    BusRef bus_;
    QObject* receiver_ = nullptr;
    EndSink sink_;
    std::uint32_t length_ = 0;
    TrackTags tags_;  // read once the preroll is done
    std::int32_t volume_ = 1000;
    // The volume the held (prerolled) audio went through; Start re-prerolls when the
    // volume changed while halted, so the first moments play at the new volume.
    std::int32_t heldVolume_ = 1000;
    std::uint32_t heldAt_ = 0;  // ms, where a halted stream stands
    // A seek to heldAt_ was sent and its preroll may still be under way.
    mutable bool seeking_ = false;
    bool running_ = false;
    // The last clock reading while running, and when it was taken (monotonic us; < 0: none
    // since the stream last started, halted or moved). carrying_: the reading before it was
    // lower, so the clock runs and the reading may be carried forward.
    mutable std::uint32_t readMs_ = 0;
    mutable gint64 readAtUs_ = -1;
    mutable bool carrying_ = false;
    std::atomic<std::uint32_t> serial_{0};
};
