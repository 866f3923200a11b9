#include "GstSoundBank.h"

#include <cstring>
#include <filesystem>

namespace {
// Debian's timgm6mb-soundfont.
constexpr const char* kCompactBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Runs on whichever thread adds the element to the decoder: a streaming thread, before the
// element starts, so the bank is set before it is loaded.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer bank) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::strcmp(GST_OBJECT_NAME(factory), "fluiddec") == 0)
        g_object_set(element, "soundfont", static_cast<const char*>(bank), nullptr);
}
}  // namespace

const char* CompactSoundBankPath() {
    static const bool installed = [] {
        std::error_code ec;
        return std::filesystem::is_regular_file(kCompactBank, ec);
    }();
    return installed ? kCompactBank : "";
}

void UseCompactSoundBank(GstElement* pipeline) {
    const char* bank = CompactSoundBankPath();
    if (*bank)
        g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(&OnElementAdded),
                         const_cast<char*>(bank));
}
