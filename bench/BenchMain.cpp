// main() of the benchmark binaries: a QApplication (offscreen unless a display is asked
// for), Google Benchmark, then the shared form released while the application lives.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "BenchForm.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BenchForm::Release();
    benchmark::Shutdown();
    return 0;
}
