#include "GstAudioOutput.h"

#include <gst/audio/gstaudiobasesink.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "GstPulseOutput.h"
#include "GstRef.h"

namespace {
// Whether the kernel lists a sound card. Without one, trying the device sinks only fills
// the terminal with the sound libraries' complaints.
bool MachineHasSoundCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string line;
    if (!std::getline(cards, line)) return false;
    return line.find("no soundcards") == std::string::npos;
}

// The sink autoaudiosink settles on, tried once: "" when none opens.
std::string DeviceSinkFactory() {
    ElementRef probe(gst_element_factory_make("autoaudiosink", nullptr));
    if (!probe) return {};
    gst_object_ref_sink(probe.get());
    std::string name;
    if (gst_element_set_state(probe.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        GstIterator* it = gst_bin_iterate_elements(GST_BIN(probe.get()));
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            GstElement* chosen = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(chosen);
            if (factory && GST_IS_AUDIO_BASE_SINK(chosen)) name = GST_OBJECT_NAME(factory);
        }
        if (G_IS_VALUE(&item)) g_value_unset(&item);
        gst_iterator_free(it);
    }
    gst_element_set_state(probe.get(), GST_STATE_NULL);
    return name;
}

// The machine's own sound device, through the sink that opened when tried.
class DeviceOutput : public GstAudioOutput {
  public:
    explicit DeviceOutput(std::string factory) : factory_(std::move(factory)) {}
    GstElement* NewSink() const override {
        GstElement* sink = gst_element_factory_make(factory_.c_str(), nullptr);
        return sink ? sink : gst_element_factory_make("autoaudiosink", nullptr);
    }

  private:
    std::string factory_;
};

// No output at all: tracks still play in real time, unheard.
class SilentOutput : public GstAudioOutput {
  public:
    GstElement* NewSink() const override {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink) g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    }
};

struct Choice {
    std::mutex mutex;
    std::shared_ptr<GstAudioOutput> output;
    bool settled = false;  // the sound server's output, or none by request: nothing to look for
    bool toldSilent = false;
};

Choice& TheChoice() {
    static Choice choice;
    return choice;
}

// Set to "none" (the test suite does), tracks go to no output at all: no test plays
// through the speakers of the machine it runs on.
bool OutputTurnedOff() {
    const char* value = std::getenv("TUNEWICK_AUDIO_OUTPUT");
    return value && std::string(value) == "none";
}

// Called with the choice's mutex held.
void Choose(Choice& choice) {
    if (OutputTurnedOff()) {
        choice.output = std::make_shared<SilentOutput>();
        choice.settled = true;
        return;
    }
    if (GstPulseOutput::ServerListening()) {
        if (std::shared_ptr<GstPulseOutput> server = GstPulseOutput::Connect()) {
            choice.output = std::move(server);
            choice.settled = true;
            return;
        }
    }
    choice.settled = false;
    const std::string device = MachineHasSoundCard() ? DeviceSinkFactory() : std::string();
    if (!device.empty()) {
        choice.output = std::make_shared<DeviceOutput>(device);
        return;
    }
    if (!choice.toldSilent) {
        std::fprintf(stderr, "tunewick: no audio output found; tracks play silently\n");
        choice.toldSilent = true;
    }
    choice.output = std::make_shared<SilentOutput>();
}

// The sink a description names; the current output's when it is empty.
GstElement* MakeSink(const std::string& description) {
    if (description.empty()) return GstAudioOutput::Current()->NewSink();
    GError* error = nullptr;
    GstElement* sink = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error) {
        g_clear_error(&error);
        if (sink) gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    return sink;
}
}  // namespace

std::shared_ptr<GstAudioOutput> GstAudioOutput::Current() {
    Choice& choice = TheChoice();
    const std::lock_guard lock(choice.mutex);
    if (!choice.output || (!choice.settled && GstPulseOutput::ServerListening())) Choose(choice);
    return choice.output;
}

void GstAudioOutput::Forget() {
    Choice& choice = TheChoice();
    std::shared_ptr<GstAudioOutput> old;
    const std::lock_guard lock(choice.mutex);
    old.swap(choice.output);
}

GstElement* NewAudioOutput(const std::string& description) {
    return NewAudioOutput(MakeSink(description));
}

GstElement* NewAudioOutput(GstElement* sink) {
    if (!sink) return nullptr;
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    if (!volume) return sink;
    GstElement* output = gst_bin_new(nullptr);
    gst_bin_add_many(GST_BIN(output), volume, sink, nullptr);
    PadRef input(gst_element_get_static_pad(volume, "sink"));
    if (!gst_element_link(volume, sink) ||
        !gst_element_add_pad(output, gst_ghost_pad_new("sink", input.get()))) {
        gst_object_unref(gst_object_ref_sink(output));
        return nullptr;
    }
    return output;
}
