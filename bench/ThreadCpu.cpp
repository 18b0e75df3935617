/*
 * Measures the CPU time spent between two moments of a benchmark. PassCpu samples the clocks at
 * start() and stop() and adds the differences to running totals, so several pairs sum up before
 * report(). Both calls must come from the thread that runs the pass, since one figure is the
 * calling thread's own.
 */
#include "ThreadCpu.h"

#include <QDir>
#include <QFile>

#include <ctime>

namespace hyt::bench {

namespace {

double msOf(clockid_t clock)
{
    timespec time{};
    if (clock_gettime(clock, &time) != 0)
        return 0;
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// The CPU clock of thread `tid` of this process, as the kernel numbers it
// (the clock pthread_getcpuclockid gives for that thread).
clockid_t threadClock(pid_t tid)
{
    // The id is the tid's complement shifted up three bits, with the low bits marking a per-thread
    // scheduler clock: tid 1000 gives -1001 * 8 + 6 = -8002.
    return clockid_t((~unsigned(tid)) << 3) | 6;
}

} // namespace

namespace ThreadCpu {

double ofThreadsNamed(const QByteArray &name)
{
    // The kernel's copy of a longer name is cut, so "LoopbackHttpServer" has to be compared as
    // "LoopbackHttpSer".
    const QByteArray kernelName = name.left(15);
    double sum = 0;
    const QStringList tids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        // A thread may end after the listing; its file then fails to open and it adds nothing.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == kernelName)
            sum += msOf(threadClock(pid_t(tid.toInt())));
    }
    return sum;
}

double ofProcess()
{
    return msOf(CLOCK_PROCESS_CPUTIME_ID);
}

double ofCallingThread()
{
    return msOf(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace ThreadCpu

PassCpu::Sample PassCpu::now()
{
    Sample sample;
    sample.worker = ThreadCpu::ofThreadsNamed("feed worker");
    sample.parse = ThreadCpu::ofThreadsNamed("feed parse");
    sample.main = ThreadCpu::ofCallingThread();
    sample.reader = ThreadCpu::ofProcess() - ThreadCpu::ofThreadsNamed("LoopbackHttpServer");
    return sample;
}

void PassCpu::start()
{
    m_start = now();
}

void PassCpu::stop()
{
    const Sample end = now();
    m_worker += end.worker - m_start.worker;
    m_parse += end.parse - m_start.parse;
    m_main += end.main - m_start.main;
    m_reader += end.reader - m_start.reader;
}

void PassCpu::report(benchmark::State &state) const
{
    state.counters["worker_cpu_ms"] = benchmark::Counter(m_worker, benchmark::Counter::kAvgIterations);
    state.counters["parse_cpu_ms"] = benchmark::Counter(m_parse, benchmark::Counter::kAvgIterations);
    state.counters["main_cpu_ms"] = benchmark::Counter(m_main, benchmark::Counter::kAvgIterations);
    state.counters["reader_cpu_ms"] = benchmark::Counter(m_reader, benchmark::Counter::kAvgIterations);
}

} // namespace hyt::bench
