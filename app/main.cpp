// Program entry: the application titled "TNWK", the main form, the message loop.
#include <QApplication>
#include <QFile>

#include "Globals.h"
#include "TFrmMain.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tunewick"));
    QApplication::setDesktopFileName(QStringLiteral("tunewick"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tunewick")));
    ApplicationTitle = QStringLiteral("TNWK");
    for (int i = 1; i < argc; ++i) CommandLineArgs.emplace_back(argv[i]);

    TFrmMain form;
    QObject::connect(&form, &TFrmMain::closedForGood, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (!form.Closed()) form.show();
    return form.Closed() && !form.isVisible() ? 0 : app.exec();
}
