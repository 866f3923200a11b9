/*
 * Copies the tags of a pipeline's audio stream into a TrackTags that stands on its own.
 * ReadTrackTags takes the tag list from DecodedAudioTags and fills the text fields through
 * StringTag; PickCover then chooses one image sample, and ReadCover copies its bytes. Strings and
 * samples are borrowed from the list, so everything is copied out before the list is released on
 * return. A tag that is absent leaves its field empty or at its default.
 */
#include "GstTags.h"

#include <gst/tag/tag.h>

#include <memory>
#include <string>

#include "GstDecodePipeline.h"

namespace {
struct TagListDeleter {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
using TagListRef = std::unique_ptr<GstTagList, TagListDeleter>;

std::string StringTag(const GstTagList* tags, const char* tag, guint index = 0) {
    // Points into the tag list's own storage; returning it as std::string makes the copy that
    // outlives the list.
    const gchar* value = nullptr;
    if (!gst_tag_list_peek_string_index(tags, tag, index, &value) || !value) return {};
    return value;
}

// Whether an image sample is marked as the front cover (unmarked pictures are not).
bool IsFrontCover(GstSample* sample) {
    const GstStructure* info = gst_sample_get_info(sample);
    gint type = GST_TAG_IMAGE_TYPE_NONE;
    return info && gst_structure_get_enum(info, "image-type", GST_TYPE_TAG_IMAGE_TYPE, &type) &&
           type == GST_TAG_IMAGE_TYPE_FRONT_COVER;
}

// The front cover when one is marked, else the first picture, else a preview image.
GstSample* PickCover(const GstTagList* tags) {
    // Borrowed from the list like the sample returned, so neither is unreffed.
    GstSample* first = nullptr;
    const guint count = gst_tag_list_get_tag_size(tags, GST_TAG_IMAGE);
    for (guint i = 0; i < count; ++i) {
        const GValue* value = gst_tag_list_get_value_index(tags, GST_TAG_IMAGE, i);
        GstSample* sample = value ? gst_value_get_sample(value) : nullptr;
        // A sample without a buffer has no picture and must not become the fallback.
        if (!sample || !gst_sample_get_buffer(sample)) continue;
        // Given an unmarked picture, a back cover and a front cover, the third is returned;
        // without the front cover, the first is.
        if (IsFrontCover(sample)) return sample;
        if (!first) first = sample;
    }
    if (first) return first;
    const GValue* preview = gst_tag_list_get_value_index(tags, GST_TAG_PREVIEW_IMAGE, 0);
    return preview ? gst_value_get_sample(preview) : nullptr;
}

void ReadCover(GstSample* sample, TrackTags& out) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    out.cover.assign(reinterpret_cast<const char*>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
    // The first caps structure's name is the media type, such as image/jpeg. It is read only after
    // the bytes were copied, so a failed map leaves both fields untouched.
    if (const GstCaps* caps = gst_sample_get_caps(sample); caps && gst_caps_get_size(caps) > 0)
        out.coverType = gst_structure_get_name(gst_caps_get_structure(caps, 0));
}
}  // namespace

TrackTags ReadTrackTags(GstElement* pipeline) {
    TrackTags out;
    const TagListRef tags(DecodedAudioTags(pipeline));
    if (!tags) return out;
    out.title = StringTag(tags.get(), GST_TAG_TITLE);
    for (guint i = 0, n = gst_tag_list_get_tag_size(tags.get(), GST_TAG_ARTIST); i < n; ++i) {
        std::string artist = StringTag(tags.get(), GST_TAG_ARTIST, i);
        if (!artist.empty()) out.artists.push_back(std::move(artist));
    }
    out.album = StringTag(tags.get(), GST_TAG_ALBUM);
    guint number = 0;
    if (gst_tag_list_get_uint(tags.get(), GST_TAG_TRACK_NUMBER, &number)) out.trackNumber = number;
    if (GstSample* cover = PickCover(tags.get())) ReadCover(cover, out);
    return out;
}
