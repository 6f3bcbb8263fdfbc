#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <memory>

// The worker's time: the wall clock that a server's request to wait is
// measured on, and the wait between two passes. Tests hand the reader a
// clock of their own, so that they move time on instead of waiting for it.
class PassClock {
public:
    virtual ~PassClock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t Now() = 0;
    // Returns once period() milliseconds have passed since the wait began (a
    // negative period: never), or at once when the stop event is signalled.
    // Each signal of changed reads the period again: a new period takes
    // effect at once, counted from the same beginning.
    virtual void WaitBetweenPasses(HANDLE stopEvent, HANDLE changed, const std::function<int32_t()>& period) = 0;
};

// The system's clock and a plain wait on the stop event.
std::shared_ptr<PassClock> SystemPassClock();
