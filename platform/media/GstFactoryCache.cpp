#include "GstFactoryCache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "GstRef.h"

namespace {

// Caps that carry a file's own headers (Vorbis comments, AAC codec data) are long and
// rarely seen twice: their lists are filtered each time and not kept. The kept lists are
// bounded as well, for a process that plays many formats.
constexpr std::size_t kLongestKeptCaps = 512;
constexpr std::size_t kKeptFormats = 256;

// decodebin's own order: parsers ahead of everything else, then by rank, then by name.
gint CompareFactories(gconstpointer a, gconstpointer b) {
    const bool parserA = gst_element_factory_list_is_type(GST_ELEMENT_FACTORY_CAST(a),
                                                          GST_ELEMENT_FACTORY_TYPE_PARSER);
    const bool parserB = gst_element_factory_list_is_type(GST_ELEMENT_FACTORY_CAST(b),
                                                          GST_ELEMENT_FACTORY_TYPE_PARSER);
    if (parserA != parserB) return parserA ? -1 : 1;
    return gst_plugin_feature_rank_compare_func(a, b);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
// GValueArray is what the signal carries.
class FactoryLists {
  public:
    // A new array the caller (decodebin) owns.
    GValueArray* For(GstCaps* caps) {
        const GStringPtr key(gst_caps_to_string(caps));
        const std::lock_guard lock(mutex_);
        Refresh();
        const auto found = filtered_.find(key.get());
        if (found != filtered_.end()) return g_value_array_copy(found->second);
        GValueArray* array = Filter(caps);
        if (std::strlen(key.get()) > kLongestKeptCaps) return array;
        if (filtered_.size() >= kKeptFormats) ClearFiltered();
        filtered_.emplace(key.get(), array);
        return g_value_array_copy(array);
    }

  private:
    // The registry's factories change when plugins come or go: then everything is found
    // again.
    void Refresh() {
        const guint cookie = gst_registry_get_feature_list_cookie(gst_registry_get());
        if (sorted_ && cookie == cookie_) return;
        Clear();
        sorted_ = g_list_sort(gst_element_factory_list_get_elements(
                                  GST_ELEMENT_FACTORY_TYPE_DECODABLE, GST_RANK_MARGINAL),
                              &CompareFactories);
        cookie_ = cookie;
    }
    GValueArray* Filter(GstCaps* caps) const {
        GList* list =
            gst_element_factory_list_filter(sorted_, caps, GST_PAD_SINK, gst_caps_is_fixed(caps));
        GValueArray* array = g_value_array_new(g_list_length(list));
        for (GList* item = list; item; item = item->next) {
            GValue value = G_VALUE_INIT;
            g_value_init(&value, G_TYPE_OBJECT);
            g_value_set_object(&value, item->data);
            g_value_array_append(array, &value);
            g_value_unset(&value);
        }
        gst_plugin_feature_list_free(list);
        return array;
    }
    void ClearFiltered() {
        for (auto& [key, array] : filtered_) g_value_array_free(array);
        filtered_.clear();
    }
    void Clear() {
        ClearFiltered();
        if (sorted_) gst_plugin_feature_list_free(sorted_);
        sorted_ = nullptr;
    }

    std::mutex mutex_;
    guint cookie_ = 0;
    GList* sorted_ = nullptr;
    std::map<std::string, GValueArray*> filtered_;
};

FactoryLists& Lists() {
    // Kept for the process, never destroyed: streaming threads may ask until exit.
    static FactoryLists* const lists = new FactoryLists;
    return *lists;
}

// Runs on a streaming thread of decodebin; the first handler's answer is the signal's.
GValueArray* OnAutoplugFactories(GstElement*, GstPad*, GstCaps* caps, gpointer) {
    return Lists().For(caps);
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

void ShareFactoryLists(GstElement* decodebin) {
    g_signal_connect(decodebin, "autoplug-factories", G_CALLBACK(&OnAutoplugFactories), nullptr);
}

void PrepareFactoryLists() {
    GstCaps* caps = gst_caps_new_empty_simple("audio/mpeg");
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_value_array_free(Lists().For(caps));
    G_GNUC_END_IGNORE_DEPRECATIONS
    gst_caps_unref(caps);
}
