// A closed track leaves no GStreamer element behind, whatever its type and however it
// ended. GStreamer's leaks tracer accounts for every element; it must be on before GStreamer
// starts, so this binary holds no other test.
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "GstMediaDevice.h"
#include "TestMedia.h"

namespace {

// Before main, so before any GStreamer start in this process.
const bool kTracerOn = setenv("GST_TRACERS", "leaks", 1) == 0;

GstTracer* LeaksTracer() {
    GstTracer* found = nullptr;
    GList* tracers = gst_tracing_get_active_tracers();
    for (GList* l = tracers; l; l = l->next) {
        if (g_str_equal(G_OBJECT_TYPE_NAME(l->data), "GstLeaksTracer"))
            found = GST_TRACER(gst_object_ref(l->data));
    }
    g_list_free_full(tracers, gst_object_unref);
    return found;
}

// Elements created since Start and not yet finalised, from the tracer's checkpoints
// (which name objects without holding them, so asking never disturbs their owners).
class ElementLedger {
  public:
    ~ElementLedger() {
        if (tracer_) {
            g_signal_emit_by_name(tracer_, "activity-stop-tracking");
            gst_object_unref(tracer_);
        }
    }
    bool Start() {
        tracer_ = LeaksTracer();
        if (tracer_) g_signal_emit_by_name(tracer_, "activity-start-tracking");
        return tracer_ != nullptr;
    }
    // "GstVolume@0x..." for each live element; empty when all are gone.
    std::vector<std::string> Live() {
        GstStructure* checkpoint = nullptr;
        g_signal_emit_by_name(tracer_, "activity-get-checkpoint", &checkpoint);
        if (checkpoint) {
            Count(gst_structure_get_value(checkpoint, "objects-created-list"), 1);
            Count(gst_structure_get_value(checkpoint, "objects-removed-list"), -1);
            gst_structure_free(checkpoint);
        }
        std::vector<std::string> live;
        for (const auto& [object, count] : balance_) {
            if (count > 0) live.push_back(object);
        }
        return live;
    }

  private:
    void Count(const GValue* list, int step) {
        for (guint i = 0; list && i < gst_value_list_get_size(list); ++i) {
            const GstStructure* entry = gst_value_get_structure(gst_value_list_get_value(list, i));
            const gchar* type = gst_structure_get_string(entry, "type-name");
            const GValue* address = gst_structure_get_value(entry, "address");
            if (!type || !address || !g_type_is_a(g_type_from_name(type), GST_TYPE_ELEMENT))
                continue;
            gchar* where = g_strdup_value_contents(address);
            balance_[std::string(type) + "@" + where] += step;
            g_free(where);
        }
    }

    GstTracer* tracer_ = nullptr;
    std::map<std::string, int> balance_;
};

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += item + "; ";
    return text;
}

class GstReleaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(kTracerOn);
        ASSERT_EQ(Media().Missing(), "") << "test media could not be generated";
        // GStreamer has started by now (the media are made with it).
        ASSERT_TRUE(ledger_.Start()) << "no leaks tracer";
        device_.SetAudioSinkDescription("fakesink sync=true");
        device_.SetOpenWait(std::chrono::seconds(30));
        device_.SetNotifyHandler([this](std::uint16_t, NotifyCode) { ++notes_; });
    }
    static const TestMedia& Media() { return TestMedia::Get(); }
    // A queued end still holds its pipeline until the event loop delivers it.
    bool AllReleased() {
        return QTest::qWaitFor([this] { return ledger_.Live().empty(); }, 5000);
    }

    ElementLedger ledger_;
    GstMediaDevice device_;
    int notes_ = 0;
};

TEST_F(GstReleaseTest, TracerSeesTheElementsOfAnOpenTrack) {
    const std::uint16_t id = device_.Open(Media().Path("tone.wav"), "");
    ASSERT_NE(id, 0);
    EXPECT_FALSE(ledger_.Live().empty());
    device_.Close(id);
    EXPECT_TRUE(AllReleased()) << Join(ledger_.Live());
}

enum class Ending { Prerolled, MidPlay, AtItsEnd };

TEST_F(GstReleaseTest, EveryKindReleasesAllItsElementsOnClose) {
    for (const MediaKind& kind : TestMedia::Kinds()) {
        for (Ending ending : {Ending::Prerolled, Ending::MidPlay, Ending::AtItsEnd}) {
            const std::uint16_t id = device_.Open(Media().Path(kind.file), "");
            ASSERT_NE(id, 0) << kind.name;
            if (ending == Ending::MidPlay) {
                device_.SetVolume(id, 500);
                device_.Play(id);
                QTest::qWait(100);
                device_.Seek(id, 1000);
            } else if (ending == Ending::AtItsEnd) {
                const int before = notes_;
                device_.Seek(id, device_.Length(id) - 200);
                device_.Play(id);
                EXPECT_TRUE(QTest::qWaitFor([&] { return notes_ > before; }, 5000)) << kind.name;
            }
            device_.Close(id);
            EXPECT_TRUE(AllReleased())
                << kind.name << " ending " << int(ending) << ": " << Join(ledger_.Live());
        }
    }
}

}  // namespace
