#include "bench/ThreadClock.h"
#include <cstdint>

namespace {

// Wine's ntdll names its version; Windows' does not.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// clock_gettime(CLOCK_THREAD_CPUTIME_ID) of the Linux kernel that runs
// Wine: the scheduler's own run time of this thread, the running slice
// included. Only ever called under Wine: on Windows the instruction is not
// a system call of this kind at all.
struct KernelTime {
    intptr_t seconds = 0, nanoseconds = 0;
};
constexpr intptr_t ThreadCpuClock = 3;

intptr_t KernelThreadTime(KernelTime& time) {
    intptr_t result;
#if defined(__x86_64__)
    constexpr intptr_t ClockGettime = 228;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(ClockGettime), "D"(ThreadCpuClock), "S"(&time)
                     : "rcx", "r11", "memory");
#elif defined(__i386__)
    constexpr intptr_t ClockGettime = 265;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(ClockGettime), "b"(ThreadCpuClock), "c"(&time) : "memory");
#else
    result = -1;
#endif
    return result;
}

double ThreadTimesSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

}  // namespace

ThreadClock::ThreadClock() {
    KernelTime time;
    ULONG64 cycles = 0;
    if (UnderWine() && KernelThreadTime(time) == 0 && (time.seconds != 0 || time.nanoseconds != 0))
        source_ = Source::KernelThreadClock;
    else if (QueryThreadCycleTime(GetCurrentThread(), &cycles) && cycles != 0)
        source_ = Source::CycleCounter;
    else
        source_ = Source::ThreadTimes;
}

double ThreadClock::Read() const {
    switch (source_) {
    case Source::KernelThreadClock: {
        KernelTime time;
        KernelThreadTime(time);
        return static_cast<double>(time.seconds) + static_cast<double>(time.nanoseconds) / 1e9;
    }
    case Source::CycleCounter: {
        ULONG64 cycles = 0;
        QueryThreadCycleTime(GetCurrentThread(), &cycles);
        return static_cast<double>(cycles);
    }
    case Source::ThreadTimes:
        break;
    }
    return ThreadTimesSeconds();
}

double ThreadClock::Step() const {
    // The clock is read until it moves, a number of times: the least move.
    double least = 0;
    for (int sample = 0; sample < 5; ++sample) {
        const double start = Read();
        double now = start;
        const ULONGLONG deadline = GetTickCount64() + 100;
        while (now == start && GetTickCount64() < deadline) now = Read();
        if (now > start && (least == 0 || now - start < least)) least = now - start;
    }
    return least;
}
