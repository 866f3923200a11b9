#include "GstChannel.h"

#include <gst/audio/gstaudiobasesink.h>
#include <gst/audio/streamvolume.h>
#include <gst/pbutils/pbutils.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "GstAudioOutput.h"
#include "GstDecodePipeline.h"
#include "GstGainStage.h"
#include "GstPlayStream.h"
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
constexpr GstClockTime kCuePoll = 5 * GST_MSECOND;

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

// The length of path from the duration the pipeline told (-1: none), or from the file.
std::uint32_t FileLengthMs(const std::string& path, gint64 duration) {
    if (duration > 0) return std::uint32_t(duration / GST_MSECOND);
    // Walking the frames of an mp3, mp2 or raw AAC file takes a few milliseconds; the
    // discoverer decodes and takes tens of them, so it only answers for what the walk cannot.
    const std::uint32_t walked = MpegAudioFileLengthMs(path);
    return walked != 0 ? walked : DiscoverLength(path);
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

std::unique_ptr<GstChannel> GstChannel::Open(const std::string& path,
                                             const std::string& sinkDescription,
                                             std::int32_t volume, QObject* receiver, EndSink sink,
                                             const std::atomic<bool>* cancelled,
                                             bool& outputFailed) {
    outputFailed = false;
    if (!IsPlayableFile(path)) return nullptr;
    ElementRef pipeline = BuildDecodePipeline(path, NewAudioOutput(sinkDescription));
    if (!pipeline) return nullptr;
    std::unique_ptr<GstChannel> channel(new GstChannel);
    channel->volume_ = channel->heldVolume_ = volume;
    channel->sink_ = std::move(sink);
    channel->stream_ = GstPlayStream::Create(std::move(pipeline), receiver);
    channel->branch_ = channel->stream_->AttachFirst(channel.get());
    if (!channel->Preroll(path, cancelled, outputFailed)) return nullptr;
    channel->tags_ = ReadTrackTags(channel->stream_->Pipeline());
    channel->stream_->Listen();
    return channel;
}

std::unique_ptr<MediaChannel> GstChannel::Cue(const std::string& path, std::int32_t volume,
                                              EndSink sink, StartSink started,
                                              std::chrono::milliseconds wait) {
    if (drained_ || !IsPlayableFile(path)) return nullptr;
    ElementRef branch = BuildDecodeBranch(path, true);
    if (!branch) return nullptr;
    std::unique_ptr<GstChannel> channel(new GstChannel);
    channel->volume_ = channel->heldVolume_ = volume;
    channel->sink_ = std::move(sink);
    channel->started_ = std::move(started);
    channel->stream_ = stream_;
    if (!channel->PrerollCue(path, branch, wait)) return nullptr;
    channel->tags_ = ReadTrackTags(channel->branch_.get());
    return channel;
}

GstChannel::~GstChannel() {
    if (!stream_) return;
    // A queued end may still hold the pipeline: the trim waits for its finalisation.
    GstElement* held = stream_->Shared(this) ? branch_.get() : stream_->Pipeline();
    if (held && HoldsSynthesiser(held))
        g_object_weak_ref(G_OBJECT(held), &ReturnFreedHeap, nullptr);
    branch_.reset();
    stream_->Detach(this);
}

bool GstChannel::Preroll(const std::string& path, const std::atomic<bool>* cancelled,
                         bool& outputFailed) {
    GstElement* pipeline = stream_->Pipeline();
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
                stream_->Bus(), kCancelPoll,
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
    if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration)) duration = -1;
    // The length scan cannot be cut short: an abandoned open skips it.
    if (cancelled && cancelled->load()) return false;
    length_ = FileLengthMs(path, duration);
    return true;
}

bool GstChannel::PrerollCue(const std::string& path, const ElementRef& branch,
                            std::chrono::milliseconds wait) {
    // The branch is ready once its first decoded audio reaches its queue: the tags and the
    // length are known by then.
    auto ready = std::make_shared<std::atomic<bool>>(false);
    {
        GstElement* buffer = gst_bin_get_by_name(GST_BIN(branch.get()), kBufferName);
        if (!buffer) return false;
        const PadRef in(gst_element_get_static_pad(buffer, "sink"));
        gst_object_unref(buffer);
        gst_pad_add_probe(
            in.get(), GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer data) {
                (*static_cast<std::shared_ptr<std::atomic<bool>>*>(data))->store(true);
                return GST_PAD_PROBE_REMOVE;
            },
            new std::shared_ptr<std::atomic<bool>>(ready),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
        // The decoder's allocation query would wait at the concat pad until the join, and
        // the decoding with it: it is answered here, with no pool or allocator proposed.
        gst_pad_add_probe(
            in.get(), GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
            [](GstPad*, GstPadProbeInfo* info, gpointer) {
                GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
                return query && GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION
                           ? GST_PAD_PROBE_HANDLED
                           : GST_PAD_PROBE_OK;
            },
            nullptr, nullptr);
    }
    branch_ = branch;
    const PadRef pad = stream_->AddBranch(this, branch);
    bool failed = !pad;
    // The stream's sync handler passes every message on to the bus: a branch's error waits
    // there too.
    const gint64 deadline =
        g_get_monotonic_time() + std::min<gint64>(kPrerollTimeoutUs, wait.count() * 1000);
    while (!failed && !ready->load()) {
        if (g_get_monotonic_time() >= deadline) {
            failed = true;
            break;
        }
        MessageRef message(gst_bus_timed_pop_filtered(stream_->Bus(), kCuePoll, GST_MESSAGE_ERROR));
        GstObject* source = message ? GST_MESSAGE_SRC(message.get()) : nullptr;
        if (source && (source == GST_OBJECT(branch.get()) ||
                       gst_object_has_as_ancestor(source, GST_OBJECT(branch.get()))))
            failed = true;
    }
    if (failed || !DecodesAudio(branch.get())) {
        branch_.reset();
        stream_->Detach(this);
        stream_.reset();
        return false;
    }
    const PadRef out(gst_element_get_static_pad(branch.get(), "src"));
    gint64 duration = -1;
    if (!gst_pad_query_duration(out.get(), GST_FORMAT_TIME, &duration)) duration = -1;
    length_ = FileLengthMs(path, duration);
    return true;
}

std::uint32_t GstChannel::Serial() const {
    return stream_->Serial();
}

void GstChannel::ReportEnd(std::uint32_t serial, bool failed) {
    // The device drops ends of a channel that moved since (serial).
    if (sink_) sink_(serial, failed);
}

void GstChannel::ReportStarted() {
    if (started_) started_();
}

void GstChannel::Start() {
    stream_->DrainBus();
    if ((heldVolume_ != volume_ || heldGainStale_) && !drained_) {
        SeekTo(heldAt_);
        heldVolume_ = volume_;
        heldGainStale_ = false;
    }
    stream_->Start();
}

void GstChannel::Halt() {
    if (!Position(heldAt_)) heldAt_ = 0;
    stream_->Halt();
    heldVolume_ = volume_;
}

void GstChannel::SeekTo(std::uint32_t ms) {
    // The output has gone on to the next file already: this one has nothing left to seek in.
    if (drained_) return;
    stream_->NewSerial();
    heldAt_ = ms;
    // ACCURATE: key-unit seeks land up to half a second early in Ogg.
    // Not waited for: the flush takes the pipeline's state at once, and until the new
    // preroll is done Position reports ms (a position query would answer 0 meanwhile).
    seeking_ = gst_element_seek_simple(stream_->Pipeline(), GST_FORMAT_TIME,
                                       GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                       gint64(ms) * GST_MSECOND);
}

bool GstChannel::Position(std::uint32_t& ms) const {
    stream_->DrainBus();
    if (drained_) {
        // Heard to its end within the output's latency.
        ms = length_;
        return true;
    }
    if (seeking_) {
        if (gst_element_get_state(stream_->Pipeline(), nullptr, nullptr, 0) ==
            GST_STATE_CHANGE_ASYNC) {
            ms = heldAt_;
            return true;
        }
        seeking_ = false;
    }
    gint64 position = -1;
    if (!gst_element_query_position(stream_->Pipeline(), GST_FORMAT_TIME, &position) ||
        position < 0) {
        return false;
    }
    ms = std::uint32_t(position / GST_MSECOND);
    return true;
}

void GstChannel::SetVolume(std::int32_t value) {
    volume_ = value;
    if (stream_->Running()) heldVolume_ = value;
    ApplyVolume();
}

void GstChannel::SetGainMode(GainMode mode) {
    if (SetGainStageMode(branch_.get(), mode) && !stream_->Running()) heldGainStale_ = true;
}

void GstChannel::ApplyVolume() {
    stream_->SetVolume(volume_);
}
