#pragma once
#include <windows.h>

// A handle slot that two threads may clear at once: the exchange hands the
// handle to exactly one of them, so it is closed exactly once.
class AtomicHandle {
public:
    AtomicHandle() = default;
    AtomicHandle(const AtomicHandle&) = delete;
    AtomicHandle& operator=(const AtomicHandle&) = delete;

    void* Exchange(void* handle) { return InterlockedExchangePointer(&handle_, handle); }
    void* Peek() const { return InterlockedCompareExchangePointer(const_cast<void* volatile*>(&handle_), nullptr, nullptr); }

private:
    void* volatile handle_ = nullptr;
};
