#include "GstSoundBank.h"

#include <cstring>
#include <filesystem>

namespace {
// Debian's timgm6mb-soundfont.
constexpr const char* kCompactBank = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Runs on whichever thread adds the element to playbin's decoder: a streaming thread, before
// the element starts, so the bank is set before it is loaded.
void OnElementSetup(GstElement*, GstElement* element, gpointer bank) {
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

void UseCompactSoundBank(GstElement* playbin) {
    const char* bank = CompactSoundBankPath();
    if (*bank)
        g_signal_connect(playbin, "element-setup", G_CALLBACK(&OnElementSetup),
                         const_cast<char*>(bank));
}
