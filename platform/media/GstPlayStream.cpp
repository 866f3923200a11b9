#include "GstPlayStream.h"

#include <gst/audio/streamvolume.h>
#include <gst/base/gstbasesink.h>

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "GstChannel.h"
#include "GstDecodePipeline.h"
#include "GstFlowWatch.h"
#include "GstReaper.h"

namespace {
// How often a join that is due is looked at again while its time is not yet reached.
constexpr int kJoinRecheckMs = 5;
// A playing stream whose output got no audio for this long is broken.
constexpr std::chrono::milliseconds kStallLimit{3000};
constexpr std::chrono::milliseconds kFlowCheck{250};

bool IsWithin(GstObject* object, GstElement* ancestor) {
    return object && (object == GST_OBJECT(ancestor) ||
                      gst_object_has_as_ancestor(object, GST_OBJECT(ancestor)));
}
}  // namespace

// What the bus's sync handler and the concat probe read. The bus calls the handler outside
// its own lock, so a streaming thread may be inside it while the stream closes; the bus and
// the probe keep this link alive until their last call has returned.
struct GstPlayStream::Link {
    std::mutex mutex;
    QObject* receiver = nullptr;     // null once the stream has closed: nothing more is posted
    GstPlayStream* owner = nullptr;  // read and cleared on the receiver's thread only
    std::atomic<std::uint32_t> serial{0};
    GstPad* lastPad = nullptr;  // the concat pad whose segment went out last (compared only)

    using Shared = std::shared_ptr<Link>;
    static void Delete(gpointer data) { delete static_cast<Shared*>(data); }
    // Runs on whichever thread posts the message: a streaming thread, mostly.
    static GstBusSyncReply OnSyncMessage(GstBus*, GstMessage* message, gpointer data);
    // Runs on the streaming thread of the branch the concat element passes on.
    static GstPadProbeReturn OnJoinedSegment(GstPad*, GstPadProbeInfo* info, gpointer data);
};

GstBusSyncReply GstPlayStream::Link::OnSyncMessage(GstBus*, GstMessage* message, gpointer data) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_CLOCK_LOST:
        case GST_MESSAGE_REQUEST_STATE:
            break;
        default:
            // Waits on the bus for the UI thread (DrainBus), so no element's last reference is
            // ever released on a streaming thread.
            return GST_BUS_PASS;
    }
    const Shared link = *static_cast<Shared*>(data);
    const std::lock_guard lock(link->mutex);
    if (!link->receiver) return GST_BUS_PASS;
    const std::uint32_t serial = link->serial.load();
    MessageRef ref(gst_message_ref(message));
    // Runs on the receiver's (UI) thread, where the owner is cleared when it closes.
    QMetaObject::invokeMethod(
        link->receiver,
        [link, ref, serial] {
            if (link->owner) link->owner->OnBusMessage(ref.get(), serial);
        },
        Qt::QueuedConnection);
    // Passed on as well: a dropped end-of-stream leaves the finished pipeline unreleased, and a
    // branch being cued looks for its errors there.
    return GST_BUS_PASS;
}

GstPadProbeReturn GstPlayStream::Link::OnJoinedSegment(GstPad* pad, GstPadProbeInfo* info,
                                                       gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT) return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    GstPad* active = nullptr;
    g_object_get(GST_PAD_PARENT(pad), "active-pad", &active, nullptr);
    const PadRef to(active);
    if (!to) return GST_PAD_PROBE_OK;
    const Shared link = *static_cast<Shared*>(data);
    const std::lock_guard lock(link->mutex);
    const bool switched = link->lastPad && link->lastPad != to.get();
    link->lastPad = to.get();
    if (!switched || !link->receiver || segment->format != GST_FORMAT_TIME) return GST_PAD_PROBE_OK;
    const std::uint64_t base = segment->base;
    QMetaObject::invokeMethod(
        link->receiver,
        [link, to, base] {
            if (link->owner) link->owner->OnSwitch(to.get(), base);
        },
        Qt::QueuedConnection);
    return GST_PAD_PROBE_OK;
}

std::shared_ptr<GstPlayStream> GstPlayStream::Create(ElementRef pipeline, QObject* receiver) {
    std::shared_ptr<GstPlayStream> stream(new GstPlayStream);
    stream->pipeline_ = std::move(pipeline);
    stream->receiver_ = receiver;
    GstElement* p = stream->pipeline_.get();
    stream->join_ = ElementRef(gst_bin_get_by_name(GST_BIN(p), kJoinName));
    // Bins list their children newest first, and the output adds its sink after its volume
    // element: a sink with a stream volume of its own is found first.
    stream->volumeControl_ =
        ElementRef(gst_bin_get_by_interface(GST_BIN(p), GST_TYPE_STREAM_VOLUME));
    stream->bus_ = BusRef(gst_element_get_bus(p));
    stream->link_ = std::make_shared<Link>();
    stream->link_->receiver = receiver;
    stream->link_->owner = stream.get();
    if (stream->join_) {
        const PadRef out(gst_element_get_static_pad(stream->join_.get(), "src"));
        gst_pad_add_probe(out.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Link::OnJoinedSegment,
                          new Link::Shared(stream->link_), &Link::Delete);
        if (const PadRef input{gst_pad_get_peer(out.get())}) {
            if (const ElementRef output{gst_pad_get_parent_element(input.get())})
                stream->flow_ = std::make_unique<GstFlowWatch>(output.get());
        }
    }
    return stream;
}

GstPlayStream::~GstPlayStream() {
    if (!pipeline_) return;
    // Nothing reaches this stream after it: a handler running now has posted already, or
    // finds the link closed.
    {
        const std::lock_guard lock(link_->mutex);
        link_->receiver = nullptr;
        link_->owner = nullptr;
    }
    // Messages the shutdown posts then stay on the bus and are released by the reaper.
    // Released inside a streaming thread, the last reference of an element could be dropped
    // there, and the pipeline never finalised.
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    // Silent at once; the reaper stops it for good a moment later.
    if (running_) gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    flowTimer_.reset();
    flow_.reset();
    volumeControl_.reset();
    join_.reset();
    members_.clear();
    GstReaper::Release(std::move(pipeline_), std::move(bus_));
}

void GstPlayStream::Listen() {
    gst_bus_set_sync_handler(bus_.get(), &Link::OnSyncMessage, new Link::Shared(link_),
                             &Link::Delete);
    // Whatever the preroll left queued goes through the same path.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
        Link::OnSyncMessage(bus_.get(), message.get(), &link_);
    }
}

void GstPlayStream::DrainBus() const {
    // Runs on the UI thread: what the sync handler passed on is of no further use.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
    }
}

ElementRef GstPlayStream::AttachFirst(GstChannel* channel) {
    Member m;
    m.channel = channel;
    if (join_) {
        m.pad = PadRef(gst_element_get_static_pad(join_.get(), "sink_0"));
        if (m.pad) {
            GstPad* peer = gst_pad_get_peer(m.pad.get());
            if (peer) {
                m.branch = ElementRef(GST_ELEMENT(gst_object_get_parent(GST_OBJECT(peer))));
                gst_object_unref(peer);
            }
        }
    }
    members_.push_back(m);
    return m.branch;
}

PadRef GstPlayStream::AddBranch(GstChannel* channel, const ElementRef& branch) {
    if (!join_) return {};
    GstElement* pipeline = pipeline_.get();
    if (!gst_bin_add(GST_BIN(pipeline), branch.get())) return {};
    Member m;
    m.channel = channel;
    m.branch = branch;
    m.pad = PadRef(gst_element_request_pad_simple(join_.get(), "sink_%u"));
    const PadRef out(gst_element_get_static_pad(branch.get(), "src"));
    if (!m.pad || !out || gst_pad_link(out.get(), m.pad.get()) != GST_PAD_LINK_OK) {
        RemoveBranch(m);
        return {};
    }
    members_.push_back(m);
    gst_element_sync_state_with_parent(branch.get());
    return m.pad;
}

void GstPlayStream::RemoveBranch(Member& m) {
    GstElement* branch = m.branch.get();
    if (!branch) return;
    gst_element_set_locked_state(branch, TRUE);
    if (m.pad) {
        // An output that is not playing holds the thread of the branch it plays from until
        // it plays again, and the pad cannot go while that thread is inside it: a flush lets
        // the thread go first, and the output is ready for what follows afterwards.
        const bool holdsThread = ActivePad() == m.pad.get() && !Flowing();
        if (holdsThread) gst_pad_send_event(m.pad.get(), gst_event_new_flush_start());
        // Unblocks the branch's thread if it waits at its pad, and takes the pad out of the
        // order.
        gst_element_release_request_pad(join_.get(), m.pad.get());
        if (holdsThread) {
            const PadRef out(gst_element_get_static_pad(join_.get(), "src"));
            gst_pad_push_event(out.get(), gst_event_new_flush_stop(FALSE));
        }
    }
    gst_bin_remove(GST_BIN(pipeline_.get()), branch);
    GstReaper::Release(std::move(m.branch), BusRef());
    m.pad.reset();
    // A branch whose state change failed (a cue whose file broke) leaves the pipeline's own
    // state behind as a failure, and a pipeline that is not playing by its own account
    // never posts the end of its stream: a running stream is set playing again.
    if (running_ && !corked_ && !Flowing())
        gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

GstPad* GstPlayStream::ActivePad() const {
    GstPad* active = nullptr;
    g_object_get(join_.get(), "active-pad", &active, nullptr);
    const PadRef held(active);
    return active;  // compared only, never dereferenced
}

bool GstPlayStream::Flowing() const {
    GstState state = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline_.get(), &state, &pending, 0);
    return state == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING;
}

void GstPlayStream::Detach(GstChannel* channel) {
    if (joinFrom_ == channel) joinFrom_ = nullptr;
    if (joinTo_ == channel) {
        // The output has begun on a branch that goes: the one before it ends here.
        joinTo_ = nullptr;
        if (joinFrom_) CompleteJoin();
    }
    const auto it = std::find_if(members_.begin(), members_.end(),
                                 [channel](const Member& m) { return m.channel == channel; });
    if (it == members_.end()) return;
    if (members_.size() > 1) {
        RemoveBranch(*it);
        members_.erase(it);
        return;
    }
    members_.erase(it);
}

bool GstPlayStream::Shared(const GstChannel* channel) const {
    return std::any_of(members_.begin(), members_.end(),
                       [channel](const Member& m) { return m.channel != channel; });
}

void GstPlayStream::Start() {
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    running_ = true;
    corked_ = false;
    if (flow_ && !flowTimer_) {
        flowTimer_ = std::make_unique<QTimer>();
        flowTimer_->setInterval(kFlowCheck);
        QObject::connect(flowTimer_.get(), &QTimer::timeout, [this] { CheckFlow(); });
    }
    if (flowTimer_) {
        flowSeen_ = flow_->Buffers();
        flowAt_ = std::chrono::steady_clock::now();
        if (!stalled_) flowTimer_->start();
    }
    if (joinFrom_ || joinTo_) CheckJoin();
}

void GstPlayStream::Halt() {
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    running_ = false;
    if (flowTimer_) flowTimer_->stop();
}

void GstPlayStream::CheckFlow() {
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t buffers = flow_->Buffers();
    if (!running_ || corked_ || !flow_->Watching() || flow_->Ended() || buffers != flowSeen_) {
        flowSeen_ = buffers;
        flowAt_ = now;
        return;
    }
    if (now - flowAt_ < kStallLimit) return;
    stalled_ = true;
    flowTimer_->stop();
    // Told from the event loop, not from inside the timer the stream owns: the report may
    // close the stream.
    QMetaObject::invokeMethod(
        receiver_,
        [link = link_, serial = Serial()] {
            if (link->owner) link->owner->ReportStall(serial);
        },
        Qt::QueuedConnection);
}

void GstPlayStream::ReportStall(std::uint32_t serial) {
    const GstChannel* heard = Audible();
    for (const Member& m : members_) {
        if (m.channel != heard) continue;
        m.channel->ReportEnd(serial, true);
        return;
    }
}

void GstPlayStream::SetVolume(std::int32_t value) {
    if (!volumeControl_) return;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(volumeControl_.get()),
                                 GST_STREAM_VOLUME_FORMAT_CUBIC, value / 1000.0);
}

std::uint32_t GstPlayStream::Serial() const {
    return link_->serial.load();
}

void GstPlayStream::NewSerial() {
    ++link_->serial;
}

const GstChannel* GstPlayStream::Audible() const {
    GstPad* last = nullptr;
    {
        const std::lock_guard lock(link_->mutex);
        last = link_->lastPad;
    }
    // Until the joined branch is heard, the one before it is.
    if (joinFrom_) return joinFrom_;
    for (const Member& m : members_)
        if (m.pad.get() == last) return m.channel;
    return members_.empty() ? nullptr : members_.front().channel;
}

GstPlayStream::Member* GstPlayStream::MemberFor(const GstPad* pad) {
    for (Member& m : members_)
        if (m.pad.get() == pad) return &m;
    return nullptr;
}

GstPlayStream::Member* GstPlayStream::MemberOwning(GstObject* element) {
    for (Member& m : members_)
        if (m.branch && IsWithin(element, m.branch.get())) return &m;
    return nullptr;
}

void GstPlayStream::OnBusMessage(GstMessage* message, std::uint32_t serial) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS: {
            // The last sample of the last branch was heard: a join still waiting is over too.
            if (joinFrom_ || joinTo_) CompleteJoin();
            if (GstChannel* heard = const_cast<GstChannel*>(Audible()))
                heard->ReportEnd(serial, false);
            break;
        }
        case GST_MESSAGE_ERROR: {
            // A branch's own error concerns its file only; any other breaks the stream.
            if (Member* m = MemberOwning(GST_MESSAGE_SRC(message))) {
                m->channel->ReportEnd(serial, true);
                break;
            }
            // A branch taken out of the pipeline (a cue that failed) concerns nobody.
            if (!IsWithin(GST_MESSAGE_SRC(message), pipeline_.get())) break;
            // A report may close a channel (a broken cue is let go): each is looked up afresh.
            std::vector<GstChannel*> all;
            for (const Member& m : members_) all.push_back(m.channel);
            for (GstChannel* channel : all) {
                const bool present =
                    std::any_of(members_.begin(), members_.end(),
                                [channel](const Member& m) { return m.channel == channel; });
                if (present) channel->ReportEnd(serial, true);
            }
            break;
        }
        case GST_MESSAGE_CLOCK_LOST:
            // The output that gave the clock went away: a new clock is chosen on the way back.
            if (running_) {
                gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
                gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
                flowAt_ = std::chrono::steady_clock::now();
            }
            break;
        case GST_MESSAGE_REQUEST_STATE: {
            // The sound server corks or uncorks the stream (another application asked for the
            // output); only a running stream follows it, so a halted one stays halted.
            GstState state = GST_STATE_VOID_PENDING;
            gst_message_parse_request_state(message, &state);
            if (running_ && (state == GST_STATE_PAUSED || state == GST_STATE_PLAYING)) {
                gst_element_set_state(pipeline_.get(), state);
                corked_ = state == GST_STATE_PAUSED;
                flowAt_ = std::chrono::steady_clock::now();
            }
            break;
        }
        default:
            break;
    }
}

void GstPlayStream::OnSwitch(GstPad* to, std::uint64_t base) {
    Member* next = MemberFor(to);
    if (!next) return;
    // The branch before it in the order is the one that ended.
    GstChannel* from = nullptr;
    for (const Member& m : members_) {
        if (&m == next) break;
        from = m.channel;
    }
    if (joinFrom_ || joinTo_) CompleteJoin();
    joinFrom_ = from;
    joinTo_ = next->channel;
    joinAt_ = base;
    if (from) from->MarkDrained();
    CheckJoin();
}

bool GstPlayStream::HeardRunningTime(std::uint64_t& ns) const {
    GstElement* pipeline = pipeline_.get();
    GstClock* clock = gst_element_get_clock(pipeline);
    if (!clock) return false;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(pipeline);
    // What the output holds is heard its latency after it is due.
    GstClockTime latency = 0;
    // The sink sits inside the output's bin.
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        if (gpointer element = g_value_get_object(&item); GST_IS_BASE_SINK(element))
            latency = std::max(latency, gst_base_sink_get_latency(GST_BASE_SINK(element)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    const GstClockTime heard = base + latency;
    ns = now > heard ? now - heard : 0;
    return true;
}

void GstPlayStream::CheckJoin() {
    joinTimed_ = false;
    if (!joinFrom_ && !joinTo_) return;
    if (!running_) return;  // Start looks again
    std::uint64_t heard = 0;
    if (!HeardRunningTime(heard) || heard >= joinAt_) {
        CompleteJoin();
        return;
    }
    const std::uint64_t left = joinAt_ - heard;
    const int ms = int(std::min<std::uint64_t>(left / GST_MSECOND, 1000));
    joinTimed_ = true;
    const std::weak_ptr<GstPlayStream> self = weak_from_this();
    QTimer::singleShot(std::max(ms, kJoinRecheckMs), receiver_, [self] {
        if (auto s = self.lock(); s && s->joinTimed_) s->CheckJoin();
    });
}

void GstPlayStream::CompleteJoin() {
    GstChannel* from = std::exchange(joinFrom_, nullptr);
    GstChannel* to = std::exchange(joinTo_, nullptr);
    joinTimed_ = false;
    const std::uint32_t serial = Serial();
    if (from) from->ReportEnd(serial, false);
    if (to) to->ReportStarted();
}
