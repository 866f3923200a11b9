#pragma once
// One file prerolled in a decoding pipeline (platform/ sources only): the first branch of a
// stream of its own (Open), or a branch cued behind another channel's (Cue). Bus messages
// leave the streaming threads through the stream's sync handler and reach the owner's thread
// as queued calls.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "GstRef.h"
#include "MediaChannel.h"

class GstPlayStream;
class QObject;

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
    std::unique_ptr<MediaChannel> Cue(const std::string& path, std::int32_t volume, EndSink sink,
                                      StartSink started, std::chrono::milliseconds wait) override;

    // From the stream, on the UI thread: the end (or error) of this channel's file, its first
    // sample heard after the channel before it, and its last sample handed to the output.
    void ReportEnd(std::uint32_t serial, bool failed);
    void ReportStarted();
    void MarkDrained() { drained_ = true; }

  private:
    GstChannel() = default;
    bool Preroll(const std::string& path, const std::atomic<bool>* cancelled, bool& outputFailed);
    // Waits (bounded) until the cued branch has decoded its first audio or failed.
    bool PrerollCue(const std::string& path, const ElementRef& branch,
                    std::chrono::milliseconds wait);
    void ApplyVolume();

    // Shared with the channels before and after this one in the same output.
    std::shared_ptr<GstPlayStream> stream_;
    ElementRef branch_;  // this file's branch in the stream's pipeline
    EndSink sink_;
    StartSink started_;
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
    // The output has gone on to the branch after this one: this file has played out.
    bool drained_ = false;
};
