#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>

// The worker's time: the wall clock that a server's request to wait is
// measured on, and the wait between two passes. Tests hand the reader a
// clock of their own, so that they move time on instead of waiting for it.
class PassClock {
public:
    virtual ~PassClock() = default;
    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual int64_t Now() = 0;
    // Returns after period milliseconds (a negative period: never), or at
    // once when the stop event is signalled.
    virtual void WaitBetweenPasses(HANDLE stopEvent, int32_t period) = 0;
};

// The system's clock and a plain wait on the stop event.
std::shared_ptr<PassClock> SystemPassClock();
