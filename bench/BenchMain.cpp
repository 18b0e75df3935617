#include <QCoreApplication>

#include <benchmark/benchmark.h>

// Loads, timers and the loopback servers need an event loop on this thread.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
