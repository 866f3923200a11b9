// Program entry: the application titled "TNWK", the main form, the message loop.
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

#include "FontPrewarm.h"
#include "Globals.h"
#include "TFrmMain.h"

namespace {
// Benchmark hook (scripts/bench.sh): prints "painted" once the window has painted, then quits.
class FirstPaintExit : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        watched->removeEventFilter(this);
        QTimer::singleShot(0, qApp, [] {
            std::puts("painted");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }
};
}  // namespace

int main(int argc, char** argv) {
    FontPrewarm fonts;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunewick"));
    QApplication::setDesktopFileName(QStringLiteral("tunewick"));
    ApplicationTitle = QStringLiteral("TNWK");
    for (int i = 1; i < argc; ++i) CommandLineArgs.emplace_back(argv[i]);

    fonts.Wait();
    TFrmMain form;
    QObject::connect(&form, &TFrmMain::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Benchmark hooks: quit after the first paint; start minimised (CPU while hidden).
    FirstPaintExit firstPaintExit;
    if (qEnvironmentVariableIsSet("TUNEWICK_EXIT_AFTER_FIRST_PAINT"))
        form.installEventFilter(&firstPaintExit);
    if (!form.Closed()) {
        if (qEnvironmentVariableIsSet("TUNEWICK_START_MINIMIZED"))
            form.showMinimized();
        else
            form.show();
    }
    return form.Closed() && !form.isVisible() ? 0 : app.exec();
}
