// Program entry: the application titled "TNWK", the main form, the message loop.
#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <string>
#include <vector>

#include "DescriptorLimit.h"
#include "FontPrewarm.h"
#include "TFrmMain.h"

namespace {
// Benchmark hook (scripts/bench.sh): prints "mapped" when the window is first exposed on
// the screen and "painted" once its first paint is done, then quits.
class StartupProbe : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !mapped_) {
            mapped_ = true;
            std::puts("mapped");
            std::fflush(stdout);
        } else if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, qApp, [] {
                std::puts("painted");
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool mapped_ = false;
    bool painted_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    RaiseDescriptorLimit();
    FontPrewarm fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunewick"));
    QApplication::setDesktopFileName(QStringLiteral("tunewick"));
    // The player ends only through its own close paths, never because the last visible
    // window (a box shown while the form is in the tray) closed.
    QApplication::setQuitOnLastWindowClosed(false);
    std::vector<std::string> commandLineArgs(argv + 1, argv + argc);

    fonts.Wait();
    TFrmMain form(nullptr, std::move(commandLineArgs));
    QObject::connect(&form, &TFrmMain::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Benchmark hooks: quit after the first paint; start minimised (CPU while hidden).
    StartupProbe probe;
    const bool probing = qEnvironmentVariableIsSet("TUNEWICK_EXIT_AFTER_FIRST_PAINT");
    if (probing) form.installEventFilter(&probe);
    if (!form.Closed()) {
        if (qEnvironmentVariableIsSet("TUNEWICK_START_MINIMIZED"))
            form.showMinimized();
        else
            form.show();
        if (probing && form.windowHandle()) form.windowHandle()->installEventFilter(&probe);
    }
    return form.Closed() && !form.isVisible() ? 0 : app.exec();
}
