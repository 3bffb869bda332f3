#include <QGuiApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    // Pictures are decoded and drawn the way the window does it, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
