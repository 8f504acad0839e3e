// The main of the benchmarks that show widgets over GL: the application's default surface
// format set before the QApplication, as the program does.
#include "app/render/setDefaultSurfaceFormat.h"

#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    velloran::app::setDefaultSurfaceFormat();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
