#pragma once
#include <windows.h>
#include <cstdint>

// Checks a condition that no event announces (a count of threads, say) until
// it holds or the time is up; returns the condition. Waiting for something
// that an event announces is done on the event.
template <class Condition>
bool PollUntil(Condition condition, uint32_t milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
}
