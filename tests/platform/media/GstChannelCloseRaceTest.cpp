// A channel closed while its streaming thread is reporting ends: the bus's handler may be
// running at that moment, and must neither read the closed channel (the sanitizer build
// catches that) nor pass on anything after the close.
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "GstOpen.h"
#include "TestMedia.h"

namespace {
// Buffers the sink has reported an error for, over the whole test.
std::atomic<int>& Reports() {
    static std::atomic<int> reports{0};
    return reports;
}
}  // namespace

// A sink that reports a stream error for every buffer it plays, from its streaming thread,
// so the bus's handler runs again and again while the channel closes.
struct ReportingSink {
    GstBaseSink parent;
};
struct ReportingSinkClass {
    GstBaseSinkClass parent_class;
};
G_DEFINE_TYPE(ReportingSink, reporting_sink, GST_TYPE_BASE_SINK)

static GstFlowReturn reporting_sink_render(GstBaseSink* sink, GstBuffer*) {
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, "test");
    gst_element_post_message(GST_ELEMENT(sink),
                             gst_message_new_error(GST_OBJECT(sink), error, nullptr));
    g_error_free(error);
    ++Reports();
    return GST_FLOW_OK;
}

static void reporting_sink_class_init(ReportingSinkClass* type) {
    static GstStaticPadTemplate input =
        GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
    gst_element_class_add_static_pad_template(GST_ELEMENT_CLASS(type), &input);
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(type), "Reporting sink", "Sink",
                                          "Reports an error per buffer", "tests");
    GST_BASE_SINK_CLASS(type)->render = reporting_sink_render;
}

static void reporting_sink_init(ReportingSink* sink) {
    gst_base_sink_set_sync(GST_BASE_SINK(sink), FALSE);
}

namespace {
TEST(GstChannelCloseRaceTest, ChannelClosedWhileItsStreamReportsPassesNothingOn) {
    ASSERT_EQ(TestMedia::Get().Missing(), "");
    gst_init(nullptr, nullptr);
    ASSERT_TRUE(
        gst_element_register(nullptr, "twreportingsink", GST_RANK_NONE, reporting_sink_get_type()));
    QObject receiver;
    int passedOn = 0;
    const std::string path = TestMedia::Get().Path("tone.wav");
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<MediaChannel> channel(OpenGstChannel(
            path, "twreportingsink", 1000, &receiver, [&](std::uint32_t, bool) { ++passedOn; }));
        ASSERT_TRUE(channel);
        const int before = Reports().load();
        channel->Start();
        // Closed once the stream reports, at a slightly different moment each time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Reports().load() == before && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_NE(Reports().load(), before) << "the stream never reported";
        std::this_thread::sleep_for(std::chrono::microseconds(i % 7 * 20));
        channel.reset();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(passedOn, 0) << "a closed channel passed on what its stream reported";
}
}  // namespace
