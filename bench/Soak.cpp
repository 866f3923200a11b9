// tw_soak [--changes N] [--track-seconds S] [--natural-every K] [--kinds mp3,wav,...]
#include <QApplication>
#include <QString>
#include <QStringList>
#include <cstring>
#include <string>

#include "BenchForm.h"
#include "SoakRun.h"

int main(int argc, char** argv) {
    // With no platform chosen and no X display the run goes offscreen. These variables must be set
    // before the QApplication is built, which reads them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    SoakRun::Options options;
    // Options come in pairs; an unknown one is skipped together with its value. Without --kinds
    // the list stays empty, which SoakRun takes as all kinds.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--changes")) options.changes = std::stoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--track-seconds")) options.trackSeconds = std::stod(argv[i + 1]);
        if (!std::strcmp(argv[i], "--natural-every")) options.naturalEvery = std::stoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--kinds")) {
            for (const QString& kind : QString::fromLocal8Bit(argv[i + 1]).split(','))
                options.kinds.push_back(kind.toStdString());
        }
    }
    const int result = SoakRun(options).Run();
    // Done while `app` still exists, since Qt widgets need a living QApplication.
    BenchForm::Release();
    return result;
}
