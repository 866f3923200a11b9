#pragma once
// One pipeline into one audio output, shared by the channels whose files play through it in
// turn (platform/ sources only). Each channel owns a branch on its own pad of the concat
// element; when the playing branch ends, the next one goes on in the same stream, its first
// sample after the other's last. The stream tells the channels what concerns them: the end
// of the stream, a branch's error, and the moment a joined file is heard. Everything here runs
// on the UI thread except what GstThreadContract.h lists.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "GstRef.h"

class GstChannel;
class GstFlowWatch;
class QObject;
class QTimer;

class GstPlayStream : public std::enable_shared_from_this<GstPlayStream> {
  public:
    // Takes the pipeline (BuildDecodePipeline) in NULL; bus messages are queued to receiver's
    // thread once Listen runs.
    static std::shared_ptr<GstPlayStream> Create(ElementRef pipeline, QObject* receiver);
    ~GstPlayStream();
    GstPlayStream(const GstPlayStream&) = delete;
    GstPlayStream& operator=(const GstPlayStream&) = delete;

    GstElement* Pipeline() const { return pipeline_.get(); }
    GstBus* Bus() const { return bus_.get(); }
    // Installs the bus's sync handler; whatever the bus holds goes through it first.
    void Listen();
    // Drops what the bus holds (the sync handler has passed it on already).
    void DrainBus() const;

    // The channel owning the pipeline's first branch; returns that branch.
    ElementRef AttachFirst(GstChannel* channel);
    // Adds a branch (BuildDecodeBranch, buffered) behind the others and starts it; it decodes
    // ahead and waits at its pad. Null when it cannot be linked. The pad is the branch's
    // concat pad.
    PadRef AddBranch(GstChannel* channel, const ElementRef& branch);
    // The channel is closing: a branch of a stream others still use is taken out (an ended
    // one, or one that never played), else the stream stops and is torn down a moment later.
    void Detach(GstChannel* channel);
    // Whether another channel than this one still uses the stream.
    bool Shared(const GstChannel* channel) const;

    void Start();
    void Halt();
    bool Running() const { return running_; }
    void SetVolume(std::int32_t value);
    std::uint32_t Serial() const;
    // A seek was sent: ends reported before it are stale.
    void NewSerial();
    // The channel whose branch the output plays (or last played) now.
    const GstChannel* Audible() const;

  private:
    struct Link;
    struct Member {
        GstChannel* channel = nullptr;
        ElementRef branch;
        PadRef pad;  // its concat pad
    };

    GstPlayStream() = default;
    void OnBusMessage(GstMessage* message, std::uint32_t serial);
    void OnSwitch(GstPad* to, std::uint64_t base);
    void CheckJoin();
    void CompleteJoin();
    Member* MemberFor(const GstPad* pad);
    Member* MemberOwning(GstObject* element);
    void RemoveBranch(Member& member);
    // The branch pad the output plays from now, or null; for comparison only.
    GstPad* ActivePad() const;
    // The pipeline plays, with no state change under way.
    bool Flowing() const;
    // A running stream whose output got no audio for a while (and is neither corked nor at
    // its end) is broken: the channel heard is told once.
    void CheckFlow();
    void ReportStall(std::uint32_t serial);
    // The running time the output plays now; false when it cannot tell.
    bool HeardRunningTime(std::uint64_t& ns) const;

    ElementRef pipeline_;
    ElementRef join_;           // the concat element
    ElementRef volumeControl_;  // the sink's stream volume, else the output's volume element
    BusRef bus_;
    std::shared_ptr<Link> link_;
    QObject* receiver_ = nullptr;
    std::vector<Member> members_;  // in the order they play
    bool running_ = false;
    // A branch that the output has switched to and that is not heard yet: from ends and to
    // starts when the output's running time reaches at.
    GstChannel* joinFrom_ = nullptr;
    GstChannel* joinTo_ = nullptr;
    std::uint64_t joinAt_ = 0;
    bool joinTimed_ = false;
    std::unique_ptr<GstFlowWatch> flow_;  // on the output's input
    std::unique_ptr<QTimer> flowTimer_;   // made on the UI thread by the first Start
    std::uint64_t flowSeen_ = 0;          // buffers counted when the flow was last seen
    std::chrono::steady_clock::time_point flowAt_;
    bool corked_ = false;   // the sound server holds the running stream paused
    bool stalled_ = false;  // reported once as broken
};
