#pragma once
#include <windows.h>

// The processor time the calling thread has used, on the finest clock the
// system offers, for the benchmarks' shares of a core. GetThreadTimes counts
// in steps of a scheduler tick (10 ms under Wine), too coarse for a thread
// that uses a few percent of a core. On Windows the thread's cycle counter
// (QueryThreadCycleTime) counts exactly, in cycles. Wine 8 implements no
// cycle counter, and its thread times are read from the tick-counted
// /proc/<pid>/task/<tid>/stat; the kernel under it keeps the thread's run
// time in nanoseconds, which the benchmark asks for directly.
class ThreadClock {
public:
    enum class Source {
        KernelThreadClock,  // the kernel under Wine: nanoseconds, read as seconds
        CycleCounter,       // QueryThreadCycleTime: cycles
        ThreadTimes,        // GetThreadTimes: seconds, in ticks of the scheduler
    };

    ThreadClock();

    // The calling thread's processor time so far, in the clock's units.
    double Read() const;
    // Whether the units are seconds (else cycles, good only for ratios).
    bool CountsSeconds() const { return source_ != Source::CycleCounter; }
    Source Kind() const { return source_; }
    // The least step seen between two readings, in the clock's units.
    double Step() const;

private:
    Source source_ = Source::ThreadTimes;
};
