#pragma once

#include <QByteArray>

#include <benchmark/benchmark.h>

namespace hyt::bench {

// CPU time (user and system, in ms) of this process's threads, read from the
// kernel's per-thread clocks. A thread is known by its name as the kernel
// keeps it (a QThread's objectName, cut to 15 bytes).
namespace ThreadCpu {

double ofThreadsNamed(const QByteArray &name);
double ofProcess();
double ofCallingThread();

} // namespace ThreadCpu

// The CPU an update pass costs the reader, summed over the passes measured:
// its worker thread (where documents are stored), its parse pool's threads
// (where they are decoded and parsed), the thread that
// runs the pass (the GUI thread in the program), and the whole reader, which
// is the process without the benchmark's own loopback servers.
class PassCpu {
public:
    void start();
    void stop();
    double workerMs() const { return m_worker; }
    double parseMs() const { return m_parse; }
    double mainMs() const { return m_main; }
    double readerMs() const { return m_reader; }
    // worker_cpu_ms, parse_cpu_ms, main_cpu_ms and reader_cpu_ms, each per iteration.
    void report(benchmark::State &state) const;

private:
    struct Sample {
        double worker = 0;
        double parse = 0;
        double main = 0;
        double reader = 0;
    };
    static Sample now();

    Sample m_start;
    double m_worker = 0;
    double m_parse = 0;
    double m_main = 0;
    double m_reader = 0;
};

} // namespace hyt::bench
