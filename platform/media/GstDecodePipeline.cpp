/*
 * Assembles the elements that turn one file into raw audio and links them up front, except
 * decodebin to the converter: that link has to wait until decodebin has recognised the file and
 * adds a pad. This happens during preroll on streaming threads, where the handlers link a pad,
 * post an error if none got linked, and gather tags. The results sit in a state object attached to
 * the branch and, for a first branch, to the pipeline too, so the queries at the end accept
 * either.
 */
#include "GstDecodePipeline.h"

#include <memory>
#include <mutex>

#include "GstFactoryCache.h"
#include "GstGainStage.h"
#include "GstSeekTrim.h"
#include "GstSoundBank.h"

namespace {
constexpr const char* kStateKey = "tunewick-decode-state";

// What the pipeline keeps for its owner: the converter's input, and the merged tags of the
// linked stream (written on a streaming thread, read after preroll).
struct DecodeState {
    // Guards tags only: audioIn is set while the branch is built and stays the same afterwards.
    std::mutex mutex;
    GstTagList* tags = nullptr;
    GstPad* audioIn = nullptr;

    ~DecodeState() {
        if (tags) gst_tag_list_unref(tags);
        if (audioIn) gst_object_unref(audioIn);
    }
};
using SharedState = std::shared_ptr<DecodeState>;

// GLib carries a bare pointer plus a destroy function, so each holder gets its own heap-allocated
// shared_ptr, and this drops that holder's share.
void DeleteSharedState(gpointer data) {
    delete static_cast<SharedState*>(data);
}

// Runs on the streaming thread that carries the audio into the converter.
GstPadProbeReturn OnAudioEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || GST_EVENT_TYPE(event) != GST_EVENT_TAG) return GST_PAD_PROBE_OK;
    GstTagList* tags = nullptr;
    gst_event_parse_tag(event, &tags);
    if (!tags) return GST_PAD_PROBE_OK;
    DecodeState& decoded = **static_cast<SharedState*>(data);
    const std::lock_guard lock(decoded.mutex);
    // The merge makes a new list and takes null for the first one. A title and a bitrate followed
    // by a list with only another title give the new title and the old bitrate.
    GstTagList* merged = gst_tag_list_merge(decoded.tags, tags, GST_TAG_MERGE_REPLACE);
    if (decoded.tags) gst_tag_list_unref(decoded.tags);
    decoded.tags = merged;
    return GST_PAD_PROBE_OK;
}

// Runs on a streaming thread of decodebin. Two streams may arrive at once: the pad link
// itself refuses the second.
void OnPadAdded(GstElement*, GstPad* pad, gpointer input) {
    auto* audioIn = static_cast<GstPad*>(input);
    if (!gst_pad_is_linked(audioIn)) gst_pad_link(pad, audioIn);
}

// Runs on a streaming thread of decodebin once every stream of the file is exposed.
void OnNoMorePads(GstElement* decodebin, gpointer input) {
    // Posted as an error from decodebin, the missing stream ends both waits in GstChannel: Preroll
    // stops at any error, PrerollCue at one whose source lies inside its branch.
    if (gst_pad_is_linked(static_cast<GstPad*>(input))) return;
    GError* error =
        g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE, "no audio stream");
    gst_element_post_message(decodebin,
                             gst_message_new_error(GST_OBJECT(decodebin), error, nullptr));
    // The message holds a copy of the error, so this one is still ours to free.
    g_error_free(error);
}

void UnrefPad(gpointer pad, GClosure*) {
    gst_object_unref(pad);
}

// An element from factory, sunk: the caller owns it.
ElementRef Make(const char* factory) {
    GstElement* element = gst_element_factory_make(factory, nullptr);
    return element ? ElementRef(GST_ELEMENT(gst_object_ref_sink(element))) : ElementRef();
}
}  // namespace

ElementRef BuildDecodeBranch(const std::string& path, bool buffered) {
    const ElementRef source = Make("filesrc");
    const ElementRef decodebin = Make("decodebin");
    const ElementRef convert = Make("audioconvert");
    GstElement* stage = NewGainStage();
    const ElementRef gain(stage ? GST_ELEMENT(gst_object_ref_sink(stage)) : nullptr);
    const ElementRef resample = Make("audioresample");
    GstElement* bin = gst_bin_new(nullptr);
    if (!bin) return {};
    // Owned before the first check, so every early return below also frees the bin and whatever
    // was added to it.
    ElementRef owned(GST_ELEMENT(gst_object_ref_sink(bin)));
    if (!source || !decodebin || !convert || !gain || !resample) return {};

    g_object_set(source.get(), "location", path.c_str(), nullptr);
    GstCaps* audio = gst_caps_new_empty_simple("audio/x-raw");
    g_object_set(decodebin.get(), "caps", audio, "expose-all-streams", FALSE, nullptr);
    // The property keeps its own reference to the caps.
    gst_caps_unref(audio);

    // The bin takes its own references, so the elements outlive the local ones dropped on return.
    gst_bin_add_many(GST_BIN(bin), source.get(), decodebin.get(), convert.get(), gain.get(),
                     resample.get(), nullptr);
    if (!gst_element_link(source.get(), decodebin.get()) ||
        !gst_element_link_many(convert.get(), gain.get(), resample.get(), nullptr))
        return {};
    GstElement* last = resample.get();
    if (buffered) {
        const ElementRef queue = Make("queue");
        // The name is how PrerollCue finds this queue to watch for the first decoded buffer.
        if (!queue) return {};
        gst_object_set_name(GST_OBJECT(queue.get()), kBufferName);
        gst_bin_add(GST_BIN(bin), queue.get());
        if (!gst_element_link(resample.get(), queue.get())) return {};
        last = queue.get();
    }
    // The ghost pad makes the chain's last pad the bin's own "src", which is what gets linked to
    // concat and asked for the duration.
    const PadRef out(gst_element_get_static_pad(last, "src"));
    if (!out || !gst_element_add_pad(bin, gst_ghost_pad_new("src", out.get()))) return {};

    GstPad* audioIn = gst_element_get_static_pad(convert.get(), "sink");
    if (!audioIn) return {};
    // The bin and the probe each own a share of the state.
    auto state = std::make_shared<DecodeState>();
    state->audioIn = GST_PAD(gst_object_ref(audioIn));
    g_object_set_data_full(G_OBJECT(bin), kStateKey, new SharedState(state), &DeleteSharedState);
    gst_pad_add_probe(audioIn, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &OnAudioEvent,
                      new SharedState(state), &DeleteSharedState);
    g_signal_connect_data(decodebin.get(), "pad-added", G_CALLBACK(&OnPadAdded),
                          gst_object_ref(audioIn), &UnrefPad, GConnectFlags(0));
    // This handler takes over the reference from gst_element_get_static_pad; the one above needed
    // an extra reference, since each handler's UnrefPad releases one.
    g_signal_connect_data(decodebin.get(), "no-more-pads", G_CALLBACK(&OnNoMorePads), audioIn,
                          &UnrefPad, GConnectFlags(0));
    TuneSynthesiser(bin, audioIn);
    ShareFactoryLists(decodebin.get());
    TrimSeekPreroll(decodebin.get());
    return owned;
}

ElementRef BuildDecodePipeline(const std::string& path, GstElement* output) {
    // Sunk ahead of every check, so a failure further down releases the output as well.
    const ElementRef out(output ? GST_ELEMENT(gst_object_ref_sink(output)) : nullptr);
    const ElementRef branch = BuildDecodeBranch(path, false);
    const ElementRef join = Make("concat");
    GstElement* pipeline = gst_pipeline_new(nullptr);
    if (!pipeline) return {};
    ElementRef owned(GST_ELEMENT(gst_object_ref_sink(pipeline)));
    if (!out || !branch || !join) return {};
    gst_object_set_name(GST_OBJECT(join.get()), kJoinName);

    gst_bin_add_many(GST_BIN(pipeline), branch.get(), join.get(), out.get(), nullptr);
    // Linking to concat requests a new sink pad from it, which becomes this branch's place in the
    // play order.
    if (!gst_element_link_many(branch.get(), join.get(), out.get(), nullptr)) return {};
    // The first branch's state is the pipeline's too.
    if (auto* shared =
            static_cast<SharedState*>(g_object_get_data(G_OBJECT(branch.get()), kStateKey)))
        g_object_set_data_full(G_OBJECT(pipeline), kStateKey, new SharedState(*shared),
                               &DeleteSharedState);
    return owned;
}

namespace {
DecodeState* StateOf(GstElement* pipeline) {
    // The pointer is borrowed: it is good only while the element keeps its share. An element
    // without the key gives null.
    auto* shared = static_cast<SharedState*>(g_object_get_data(G_OBJECT(pipeline), kStateKey));
    return shared ? shared->get() : nullptr;
}
}  // namespace

bool DecodesAudio(GstElement* pipeline) {
    const DecodeState* state = StateOf(pipeline);
    // False until decodebin has added a pad, so the answer counts only after preroll.
    return state && gst_pad_is_linked(state->audioIn);
}

GstTagList* DecodedAudioTags(GstElement* pipeline) {
    DecodeState* state = StateOf(pipeline);
    if (!state) return nullptr;
    const std::lock_guard lock(state->mutex);
    // The reference is taken under the lock, as OnAudioEvent may swap the list meanwhile. It swaps
    // in a new list and leaves the old one unaltered, so the caller's list stays as it was.
    return state->tags ? gst_tag_list_ref(state->tags) : nullptr;
}
