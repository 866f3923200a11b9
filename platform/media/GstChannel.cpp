#include "GstChannel.h"

#include <gst/audio/streamvolume.h>
#include <gst/pbutils/pbutils.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QMetaObject>
#include <QObject>
#include <algorithm>
#include <filesystem>

#include "GstAudioSink.h"
#include "GstDecodePipeline.h"
#include "GstReaper.h"
#include "GstSoundBank.h"
#include "GstTags.h"
#include "MpegAudioLength.h"

namespace {
// Bounds on every wait, so a stuck stream never hangs the UI thread.
constexpr GstClockTime kPrerollTimeout = 10 * GST_SECOND;   // MIDI may load a large sound bank
constexpr GstClockTime kDiscoverTimeout = 10 * GST_SECOND;  // a loaded machine, a slow build
// How long a running stream's position is carried forward on the monotonic clock before
// the pipeline is asked again. Over this time the two clocks keep pace to well under a
// millisecond; a stall (an underrun, a suspended server) shows for at most this long.
constexpr gint64 kClockReadIntervalUs = 500000;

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

}  // namespace

std::unique_ptr<GstChannel> GstChannel::Open(const std::string& path,
                                             const std::string& sinkDescription,
                                             std::int32_t volume, QObject* receiver, EndSink sink) {
    if (!IsPlayableFile(path)) return nullptr;
    std::unique_ptr<GstChannel> channel(new GstChannel);
    channel->volume_ = channel->heldVolume_ = volume;
    channel->receiver_ = receiver;
    channel->sink_ = std::move(sink);
    if (!channel->Preroll(path, sinkDescription)) return nullptr;
    channel->tags_ = ReadTrackTags(channel->pipeline_.get());
    channel->Listen();
    return channel;
}

GstChannel::~GstChannel() {
    if (!pipeline_) return;
    // A queued end may still hold the pipeline: the trim waits for its finalisation.
    if (HoldsSynthesiser(pipeline_.get()))
        g_object_weak_ref(G_OBJECT(pipeline_.get()), &ReturnFreedHeap, nullptr);
    // The handler goes first: messages the shutdown posts then stay on the bus and are
    // released by the reaper. Released inside a streaming thread, the last reference of
    // an element could be dropped there, and the pipeline never finalised.
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    // Silent at once; the reaper stops it for good a moment later.
    if (running_) gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    volumeControl_.reset();
    GstReaper::Release(std::move(pipeline_), std::move(bus_));
}

void GstChannel::DrainBus() const {
    // Runs on the UI thread: what the sync handler passed on is of no further use.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
    }
}

bool GstChannel::Preroll(const std::string& path, const std::string& sinkDescription) {
    pipeline_ = BuildDecodePipeline(path, NewAudioOutput(sinkDescription));
    if (!pipeline_) return false;
    GstElement* pipeline = pipeline_.get();
    volumeControl_ =
        ElementRef(gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_STREAM_VOLUME));
    bus_ = BusRef(gst_element_get_bus(pipeline));
    UseCompactSoundBank(pipeline);
    ApplyVolume();

    const GstStateChangeReturn ret = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (ret == GST_STATE_CHANGE_FAILURE) return false;
    if (ret == GST_STATE_CHANGE_ASYNC) {
        // Preroll: wait for the pipeline's ASYNC_DONE or the first error.
        const gint64 deadline = g_get_monotonic_time() + gint64(kPrerollTimeout / GST_USECOND);
        for (;;) {
            const gint64 left = deadline - g_get_monotonic_time();
            if (left <= 0) return false;
            MessageRef message(gst_bus_timed_pop_filtered(
                bus_.get(), GstClockTime(left) * GST_USECOND,
                GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE)));
            if (!message || GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) return false;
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
        if (length_ == 0) length_ = DiscoverLength(path);
    }
    return true;
}

void GstChannel::Listen() {
    gst_bus_set_sync_handler(bus_.get(), &GstChannel::OnSyncMessage, this, nullptr);
    // Whatever the preroll left queued goes through the same path.
    while (MessageRef message{gst_bus_pop(bus_.get())}) {
        OnSyncMessage(bus_.get(), message.get(), this);
    }
}

GstBusSyncReply GstChannel::OnSyncMessage(GstBus*, GstMessage* message, gpointer data) {
    // Runs on whichever thread posts the message: a streaming thread, mostly.
    auto* self = static_cast<GstChannel*>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    // Other messages wait on the bus for the UI thread (DrainBus), so no element's
    // last reference is ever released on a streaming thread.
    if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_ERROR) return GST_BUS_PASS;
    const std::uint32_t serial = self->serial_.load();
    MessageRef ref(gst_message_ref(message));
    // Runs on the receiver's (UI) thread; the sink drops ends of a closed channel.
    QMetaObject::invokeMethod(
        self->receiver_,
        [sink = self->sink_, serial, ref] {
            sink(serial, GST_MESSAGE_TYPE(ref.get()) == GST_MESSAGE_ERROR);
        },
        Qt::QueuedConnection);
    // Passed on as well: a dropped end-of-stream leaves the finished pipeline unreleased.
    return GST_BUS_PASS;
}

void GstChannel::Start() {
    DrainBus();
    if (heldVolume_ != volume_) {
        SeekTo(heldAt_);
        heldVolume_ = volume_;
    }
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    running_ = true;
    ForgetClockReading();
}

void GstChannel::Halt() {
    ForgetClockReading();
    if (!Position(heldAt_)) heldAt_ = 0;
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
    running_ = false;
    heldVolume_ = volume_;
}

void GstChannel::SeekTo(std::uint32_t ms) {
    ++serial_;
    heldAt_ = ms;
    ForgetClockReading();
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
    if (!running_) return ClockPosition(ms);
    const gint64 now = g_get_monotonic_time();
    if (carrying_ && now - readAtUs_ < kClockReadIntervalUs) {
        const gint64 carried = readMs_ + (now - readAtUs_) / 1000;
        // Past the end the pipeline stands still at its length.
        ms = std::uint32_t(length_ > 0 ? std::min<gint64>(carried, length_) : carried);
        return true;
    }
    if (!ClockPosition(ms)) return false;
    // Not carried from a reading before the output started, nor through a stall.
    carrying_ = readAtUs_ >= 0 && ms > readMs_;
    readMs_ = ms;
    readAtUs_ = now;
    return true;
}

void GstChannel::ForgetClockReading() {
    readAtUs_ = -1;
    carrying_ = false;
}

bool GstChannel::ClockPosition(std::uint32_t& ms) const {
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

void GstChannel::ApplyVolume() {
    if (!volumeControl_) return;
    gst_stream_volume_set_volume(GST_STREAM_VOLUME(volumeControl_.get()),
                                 GST_STREAM_VOLUME_FORMAT_CUBIC, volume_ / 1000.0);
}
