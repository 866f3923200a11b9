#pragma once
// One decoding pipeline prerolled on one file (platform/ sources only). Bus messages leave the
// streaming threads through a sync handler and reach the owner's thread as queued calls.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "GstRef.h"
#include "MediaChannel.h"

class GstFlowWatch;
class QObject;
class QTimer;

class GstChannel : public MediaChannel {
  public:
    // Prerolls path to PAUSED (bounded wait) and learns its length; null when the file
    // cannot be played or *cancelled turns true meanwhile, with outputFailed set when the
    // audio output was what failed. Ends are reported through sink, queued onto receiver's
    // thread. Runs on any thread; the channel is used on receiver's thread afterwards.
    static std::unique_ptr<GstChannel> Open(const std::string& path,
                                            const std::string& sinkDescription, std::int32_t volume,
                                            QObject* receiver, EndSink sink,
                                            const std::atomic<bool>* cancelled, bool& outputFailed);
    ~GstChannel() override;

    std::uint32_t Length() const override { return length_; }
    void Start() override;
    void Halt() override;
    void SeekTo(std::uint32_t ms) override;
    bool Position(std::uint32_t& ms) const override;
    void SetVolume(std::int32_t value) override;
    void SetGainMode(GainMode mode) override;
    std::uint32_t Serial() const override;
    const TrackTags& Tags() const override { return tags_; }

  private:
    struct BusLink;
    void DrainBus() const;
    GstChannel() = default;
    bool Preroll(const std::string& path, const std::string& sinkDescription,
                 const std::atomic<bool>* cancelled, bool& outputFailed);
    // Reports a stream that plays but has yielded no audio for a while as broken.
    void CheckFlow();
    void ApplyVolume();
    void Listen();
    // Runs on the UI thread for the messages the sync handler passed on.
    void OnBusMessage(GstMessage* message, std::uint32_t serial);

    ElementRef pipeline_;
    ElementRef volumeControl_;  // the output's volume element; null when it has none
    BusRef bus_;
    // Shared with the bus's sync handler, which may still run on a streaming thread while
    // the channel closes.
    std::shared_ptr<BusLink> link_;
    EndSink sink_;
    std::uint32_t length_ = 0;
    TrackTags tags_;  // read once the preroll is done
    std::int32_t volume_ = 1000;
    // The volume the held (prerolled) audio went through; Start re-prerolls when the
    // volume changed while halted, so the first moments play at the new volume.
    std::int32_t heldVolume_ = 1000;
    // The gain changed while halted: Start re-prerolls, as for the volume.
    bool heldGainStale_ = false;
    std::uint32_t heldAt_ = 0;  // ms, where a halted stream stands
    // A seek to heldAt_ was sent and its preroll may still be under way.
    mutable bool seeking_ = false;
    bool running_ = false;
    // The sound server holds the running stream paused (corked).
    bool corked_ = false;
    std::unique_ptr<GstFlowWatch> flow_;
    std::unique_ptr<QTimer> flowTimer_;  // created on the UI thread by the first Start
    std::uint64_t flowSeen_ = 0;         // buffers counted at the last check that saw one
    std::chrono::steady_clock::time_point flowAt_;
    bool stalled_ = false;  // reported once as broken
};
