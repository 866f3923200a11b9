#include "GstChannel.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/streamvolume.h>
#include <gst/pbutils/pbutils.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "GstAudioOutput.h"
#include "GstDecodePipeline.h"
#include "GstFlowWatch.h"
#include "GstGainStage.h"
#include "GstReaper.h"
#include "GstTags.h"
#include "MpegAudioLength.h"

namespace {
// A stream that has not prerolled after this long counts as one that cannot be played (a
// demuxer searching gigabytes of zeros for a page would take minutes).
constexpr gint64 kPrerollTimeoutUs = 3 * G_USEC_PER_SEC;
// A synthesiser may first load a large sound bank.
constexpr gint64 kSynthesiserPrerollTimeoutUs = 10 * G_USEC_PER_SEC;
// How often a preroll wait looks whether its open was abandoned.
constexpr GstClockTime kCancelPoll = 50 * GST_MSECOND;
constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;  // a loaded machine, a slow build
// A playing stream whose output got no audio for this long is broken.
constexpr std::chrono::milliseconds kStallLimit{3000};
constexpr std::chrono::milliseconds kFlowCheck{250};

// Headerless mp3 and mp2 carry no duration in their preroll; the discoverer scans for it.
std::uint32_t DiscoverLength(const std::string& path) {
    GError* error = nullptr;
    GStringPtr uri(gst_filename_to_uri(path.c_str(), &error));
    g_clear_error(&error);
    if (!uri) return 0;
    GObjectRef<GstDiscoverer> discoverer(gst_discoverer_new(kDiscoverTimeout, &error));
    g_clear_error(&error);
    if (!discoverer) return 0;
    GObjectRef<GstDiscovererInfo> info(
        gst_discoverer_discover_uri(discoverer.get(), uri.get(), &error));
    g_clear_error(&error);
    if (!info || gst_discoverer_info_get_result(info.get()) != GST_DISCOVERER_OK) return 0;
    const GstClockTime duration = gst_discoverer_info_get_duration(info.get());
    return GST_CLOCK_TIME_IS_VALID(duration) ? std::uint32_t(duration / GST_MSECOND) : 0;
}

bool IsPlayableFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size > 0;
}

// The MIDI synthesiser builds its sound bank (a few MB of small blocks) on a streaming
// thread. glibc keeps what such a thread frees in that thread's own arena, and every
// arena that ever held a bank stays resident: mixed with other kinds, MIDI tracks load
// in ever more arenas. Returning the free pages once the pipeline is gone keeps the
// memory flat.
bool HoldsSynthesiser(GstElement* pipeline) {
    GstIterator* it = gst_bin_iterate_all_by_element_factory_name(GST_BIN(pipeline), "fluiddec");
    GValue item = G_VALUE_INIT;
    GstIteratorResult result;
    while ((result = gst_iterator_next(it, &item)) == GST_ITERATOR_RESYNC) gst_iterator_resync(it);
    if (G_IS_VALUE(&item)) g_value_unset(&item);
    gst_iterator_free(it);
    return result == GST_ITERATOR_OK;
}

// Runs on the thread that drops the pipeline's last reference (the reaper's, normally),
// after the bin has released its elements.
void ReturnFreedHeap(gpointer, GObject*) {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Whether the pipeline's audio sink is what refused to start: its error waits on the bus.
bool FailedInOutput(GstElement* pipeline) {
    BusRef bus(gst_element_get_bus(pipeline));
    MessageRef error(gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR));
    return error && GST_IS_AUDIO_BASE_SINK(GST_MESSAGE_SRC(error.get()));
}
}  // namespace

// What the bus's sync handler reads. The bus calls the handler outside its own lock, so a
// streaming thread may be inside it while the channel closes; the bus keeps this link alive
// until the last such call has returned (the handler's destroy notify).
struct GstChannel::BusLink {
    std::mutex mutex;
    QObject* receiver = nullptr;  // null once the channel has closed: nothing more is posted
    GstChannel* owner = nullptr;  // read and cleared on the receiver's thread only
    std::atomic<std::uint32_t> serial{0};

    using Shared = std::shared_ptr<BusLink>;
    static void Delete(gpointer data) { delete static_cast<Shared*>(data); }
    // Runs on whichever thread posts the message: a streaming thread, mostly.
    static GstBusSyncReply OnSyncMessage(GstBus*, GstMessage* message, gpointer data);
};

GstBusSyncReply GstChannel::BusLink::OnSyncMessage(GstBus*, GstMessage* message, gpointer data) {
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
    // Passed on as well: a dropped end-of-stream leaves the finished pipeline unreleased.
    return GST_BUS_PASS;
}

std::unique_ptr<GstChannel> GstChannel::Open(const std::string& path,
                                             const std::string& sinkDescription,
                                             std::int32_t volume, QObject* receiver, EndSink sink,
                                             const std::atomic<bool>* cancelled,
                                             bool& outputFailed) {
    outputFailed = false;
    if (!IsPlayableFile(path)) return nullptr;
    std::unique_ptr<GstChannel> channel(new GstChannel);
    channel->volume_ = channel->heldVolume_ = volume;
    channel->link_ = std::make_shared<BusLink>();
    channel->link_->receiver = receiver;
    channel->link_->owner = channel.get();
    channel->sink_ = std::move(sink);
    if (!channel->Preroll(path, sinkDescription, cancelled, outputFailed)) return nullptr;
    channel->tags_ = ReadTrackTags(channel->pipeline_.get());
    channel->Listen();
    return channel;
}

GstChannel::~GstChannel() {
    if (!pipeline_) return;
    // A queued end may still hold the pipeline: the trim waits for its finalisation.
    if (HoldsSynthesiser(pipeline_.get()))
        g_object_weak_ref(G_OBJECT(pipeline_.get()), &ReturnFreedHeap, nullptr);
    // Nothing reaches this channel after it: a handler running now has posted already, or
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
    flow_.reset();
    volumeControl_.reset();
    GstReaper::Release(std::move(pipeline_), std::move(bus_));
}

void GstChannel::DrainBus() const {
    // Runs on the UI thread: what the sync handler passed on is of no further use.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
    }
}

bool GstChannel::Preroll(const std::string& path, const std::string& sinkDescription,
                         const std::atomic<bool>* cancelled, bool& outputFailed) {
    GstElement* output = NewAudioOutput(sinkDescription);
    pipeline_ = BuildDecodePipeline(path, output);
    if (!pipeline_) return false;
    GstElement* pipeline = pipeline_.get();
    flow_ = std::make_unique<GstFlowWatch>(output);
    volumeControl_ =
        ElementRef(gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_STREAM_VOLUME));
    bus_ = BusRef(gst_element_get_bus(pipeline));
    ApplyVolume();

    const GstStateChangeReturn ret = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_FAILURE) {
        // The sink opens its device on the way to READY; the rest fails later, if at all.
        outputFailed = FailedInOutput(pipeline);
        return false;
    }
    if (ret == GST_STATE_CHANGE_ASYNC) {
        // Preroll: wait for the pipeline's ASYNC_DONE or the first error, in slices, so an
        // abandoned open lets go at once.
        const gint64 start = g_get_monotonic_time();
        for (;;) {
            if (cancelled && cancelled->load()) return false;
            const gint64 waited = g_get_monotonic_time() - start;
            if (waited >= kPrerollTimeoutUs &&
                (waited >= kSynthesiserPrerollTimeoutUs || !HoldsSynthesiser(pipeline)))
                return false;
            MessageRef message(gst_bus_timed_pop_filtered(
                bus_.get(), kCancelPoll,
                GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE)));
            if (!message) continue;
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
                outputFailed = GST_IS_AUDIO_BASE_SINK(GST_MESSAGE_SRC(message.get()));
                return false;
            }
            if (GST_MESSAGE_SRC(message.get()) == GST_OBJECT(pipeline)) break;
        }
    }
    if (!DecodesAudio(pipeline)) return false;

    gint64 duration = -1;
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
        length_ = std::uint32_t(duration / GST_MSECOND);
    } else {
        // Walking the frames of an mp3, mp2 or raw AAC file takes a few milliseconds; the
        // discoverer decodes and takes tens of them, so it only answers for what the walk
        // cannot.
        length_ = MpegAudioFileLengthMs(path);
        if (length_ == 0 && !(cancelled && cancelled->load())) length_ = DiscoverLength(path);
    }
    return true;
}

void GstChannel::Listen() {
    gst_bus_set_sync_handler(bus_.get(), &BusLink::OnSyncMessage, new BusLink::Shared(link_),
                             &BusLink::Delete);
    // Whatever the preroll left queued goes through the same path.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
        BusLink::OnSyncMessage(bus_.get(), message.get(), &link_);
    }
}

std::uint32_t GstChannel::Serial() const {
    return link_->serial.load();
}

void GstChannel::OnBusMessage(GstMessage* message, std::uint32_t serial) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ERROR:
            // The device drops ends of a channel that moved since (serial).
            sink_(serial, GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR);
            break;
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

void GstChannel::Start() {
    DrainBus();
    if (heldVolume_ != volume_ || heldGainStale_) {
        SeekTo(heldAt_);
        heldVolume_ = volume_;
        heldGainStale_ = false;
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    running_ = true;
    corked_ = false;
    if (!flowTimer_) {
        flowTimer_ = std::make_unique<QTimer>();
        flowTimer_->setInterval(kFlowCheck);
        QObject::connect(flowTimer_.get(), &QTimer::timeout, [this] { CheckFlow(); });
    }
    flowSeen_ = flow_->Buffers();
    flowAt_ = std::chrono::steady_clock::now();
    if (!stalled_) flowTimer_->start();
}

void GstChannel::Halt() {
    if (!Position(heldAt_)) heldAt_ = 0;
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    running_ = false;
    heldVolume_ = volume_;
    if (flowTimer_) flowTimer_->stop();
}

void GstChannel::CheckFlow() {
    const auto now = std::chrono::steady_clock::now();
    const std::uint64_t buffers = flow_->Buffers();
    // Only a stream that should be flowing counts: not one held by the server or ended.
    if (!running_ || corked_ || !flow_->Watching() || flow_->Ended() || buffers != flowSeen_) {
        flowSeen_ = buffers;
        flowAt_ = now;
        return;
    }
    if (now - flowAt_ < kStallLimit) return;
    stalled_ = true;
    flowTimer_->stop();
    sink_(link_->serial.load(), true);
}

void GstChannel::SeekTo(std::uint32_t ms) {
    ++link_->serial;
    heldAt_ = ms;
    // ACCURATE: key-unit seeks land up to half a second early in Ogg.
    // Not waited for: the flush takes the pipeline's state at once, and until the new
    // preroll is done Position reports ms (a position query would answer 0 meanwhile).
    seeking_ = gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME,
                                       GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       gint64(ms) * GST_MSECOND);
}

bool GstChannel::Position(std::uint32_t& ms) const {
    DrainBus();
    if (seeking_) {
        if (gst_element_get_state(pipeline_.get(), nullptr, nullptr, 0) == GST_STATE_CHANGE_ASYNC) {
            ms = heldAt_;
            return true;
        }
        seeking_ = false;
    }
    gint64 position = -1;
    if (!gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) || position < 0) {
        return false;
    }
    ms = std::uint32_t(position / GST_MSECOND);
    return true;
}

void GstChannel::SetVolume(std::int32_t value) {
    volume_ = value;
    if (running_) heldVolume_ = value;
    ApplyVolume();
}

void GstChannel::SetGainMode(GainMode mode) {
    if (SetGainStageMode(pipeline_.get(), mode) && !running_) heldGainStale_ = true;
}

void GstChannel::ApplyVolume() {
    if (!volumeControl_) return;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(volumeControl_.get()),
                                 GST_STREAM_VOLUME_FORMAT_CUBIC, volume_ / 1000.0);
}
