/*
 * Watches what flows into an output's sink pad, counting the data and noting the end of the
 * stream. A pad probe writes the counters on the streaming thread while other threads read them;
 * the watch and the probe share their ownership. With no output or no "sink" pad, the readings
 * stay at 0 and false.
 */
#include "GstFlowWatch.h"

#include <atomic>

struct GstFlowWatch::Counts {
    std::atomic<std::uint64_t> buffers{0};
    std::atomic<bool> ended{false};

    using Shared = std::shared_ptr<Counts>;
    static void Delete(gpointer data) { delete static_cast<Shared*>(data); }
    // Runs on the streaming thread that feeds the output.
    static GstPadProbeReturn OnData(GstPad*, GstPadProbeInfo* info, gpointer data);
};

GstPadProbeReturn GstFlowWatch::Counts::OnData(GstPad*, GstPadProbeInfo* info, gpointer data) {
    Counts& counts = **static_cast<Shared*>(data);
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        // A buffer list adds one, however many buffers it holds.
        counts.buffers.fetch_add(1, std::memory_order_relaxed);
    } else if (GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info)) {
        if (GST_EVENT_TYPE(event) == GST_EVENT_EOS) counts.ended = true;
        // A flushing seek after the end lets data flow again; the count carries on.
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) counts.ended = false;
    }
    return GST_PAD_PROBE_OK;
}

GstFlowWatch::GstFlowWatch(GstElement* output) : counts_(std::make_shared<Counts>()) {
    if (!output) return;
    pad_ = PadRef(gst_element_get_static_pad(output, "sink"));
    if (!pad_) return;
    // Flush events need their own flag: the downstream event flag leaves them out.
    probe_ = gst_pad_add_probe(
        pad_.get(),
        GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                        GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        &Counts::OnData, new Counts::Shared(counts_), &Counts::Delete);
}

GstFlowWatch::~GstFlowWatch() {
    // Removing the probe also releases its share of the counters.
    if (probe_ != 0) gst_pad_remove_probe(pad_.get(), probe_);
}

std::uint64_t GstFlowWatch::Buffers() const {
    return counts_->buffers.load(std::memory_order_relaxed);
}

bool GstFlowWatch::Ended() const {
    return counts_->ended.load();
}
