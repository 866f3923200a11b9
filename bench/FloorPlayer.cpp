// A yardstick for the player's peak memory, not part of it: the least a window of the
// player's size on this toolkit, a name on the session bus and an mp3 reaching the sound
// server can take in one process. It paints one line of text and plays the file through a
// fixed chain (no type finding, no decoder search, no volume, no tags) for a few seconds.
// Exits 0 only when the file played that long; any other end is 1, so a broken run never
// passes for a figure.
#include <gst/gst.h>

#include <QApplication>
#include <QDBusConnection>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
constexpr int kPlaySeconds = 5;

class FloorWindow : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.setPen(Qt::green);
        painter.drawText(8, 16, QStringLiteral("yardstick"));
    }
};

// Polled on the UI thread: the first error or end of stream ends the run as a failure.
bool PipelineFailed(GstElement* pipeline) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message =
        gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
    gst_object_unref(bus);
    if (!message) return false;
    gst_message_unref(message);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.mp3\n", argv[0]);
        return 2;
    }
    FloorWindow window;
    window.resize(197, 288);
    window.show();
    QDBusConnection::sessionBus().registerService(QStringLiteral("org.example.TunewickYardstick"));

    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(
        "filesrc name=src ! mpegaudioparse ! mpg123audiodec ! audioconvert ! audioresample "
        "! pulsesink",
        nullptr);
    if (!pipeline) return 1;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    g_object_set(source, "location", argv[1], nullptr);
    gst_object_unref(source);

    int status = 1;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &app, [&] {
            if (PipelineFailed(pipeline)) app.exit(1);
        });
        poll.start(100);
        QTimer::singleShot(kPlaySeconds * 1000, &app, [&] {
            GstState state = GST_STATE_NULL;
            gst_element_get_state(pipeline, &state, nullptr, 0);
            app.exit(state == GST_STATE_PLAYING ? 0 : 1);
        });
        status = app.exec();
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return status;
}
