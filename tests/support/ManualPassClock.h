#pragma once
#include "feeds/worker/PassClock.h"
#include "platform/UniqueHandle.h"
#include <atomic>

// A clock that the test moves: time stands until Advance, and the wait after
// a pass lasts until the test lets the next pass begin (or a stop).
class ManualPassClock final : public PassClock {
public:
    explicit ManualPassClock(int64_t start) : now_(start) {}

    int64_t Now() override { return now_.load(); }
    void WaitBetweenPasses(HANDLE stopEvent, HANDLE, const std::function<int32_t()>&) override {
        const HANDLE events[] = {stopEvent, next_.Get()};
        WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }

    void Advance(int64_t milliseconds) { now_ += milliseconds; }
    void NextPass() { SetEvent(next_.Get()); }

private:
    std::atomic<int64_t> now_;
    const UniqueHandle next_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};
