#pragma once
#include "feeds/worker/WorkerControl.h"
#include "platform/UniqueHandle.h"
#include "tests/support/BlockingCallLog.h"
#include <atomic>

// Stands in for the worker that runs a per-URL step: a stop the test
// requests, with its event, and blocking calls the test can see: it counts
// them and tells when one is in progress.
class WorkerControlStandIn final : public WorkerControl {
public:
    WorkerControlStandIn() : stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    bool StopRequested() const override {
        if (++stopChecks_ == stopAtCheck_) stopRequested_ = true;
        return stopRequested_.load();
    }
    // A stop that comes by itself at the given look at StopRequested (counted from 1).
    void StopAtCheck(int check) { stopAtCheck_ = check; }
    // How many times StopRequested was looked at.
    int StopChecks() const { return stopChecks_.load(); }
    HANDLE StopEvent() const override { return stopEvent_.Get(); }
    void RequestStop() {
        stopRequested_ = true;
        SetEvent(stopEvent_.Get());
    }

    // Waits until the given number of blocking calls has begun and one of them
    // is still in progress; false when the time ran out first.
    bool WaitInsideCall(int count, DWORD milliseconds) { return calls_.WaitInside(count, milliseconds); }
    int BlockingCalls() { return calls_.Count(); }

    bool EnterBlocking(bool evenAfterStop) override {
        if (stopRequested_ && !evenAfterStop) return false;
        calls_.Entered();
        return true;
    }
    void LeaveBlocking() noexcept override { calls_.Left(); }

private:
    const UniqueHandle stopEvent_;
    mutable std::atomic<bool> stopRequested_{false};
    mutable std::atomic<int> stopChecks_{0};
    std::atomic<int> stopAtCheck_{0};
    BlockingCallLog calls_;
};
