#pragma once
#include "feeds/TransferControl.h"
#include "tests/support/InternetClosingWatch.h"
#include <atomic>
#include <condition_variable>
#include <mutex>

// Stands in for the worker that runs a per-URL step: a stop the test requests,
// the transfer slot, and blocking calls the test can see: it counts them,
// tells when one is in progress, and watches the handle that the slot holds
// as a blocking call begins (the transfer that the call reads).
class TransferControlStandIn final : public TransferControl {
public:
    bool StopRequested() const override { return stopRequested_.load(); }
    InternetHandleSlot& CurrentTransfer() override { return slot_; }

    // As the worker's owner does: the stop first, then the transfer closed.
    void RequestStop(bool abortTransfer) {
        stopRequested_ = true;
        if (abortTransfer) slot_.Close();
    }

    // Waits until the given number of blocking calls has begun and one of them
    // is still in progress; false when the time ran out first.
    bool WaitInsideCall(int count, DWORD milliseconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [&] { return entered_ >= count && inside_; });
    }
    int BlockingCalls() {
        std::lock_guard<std::mutex> guard(mutex_);
        return entered_;
    }
    InternetClosingWatch& TransferWatch() { return watch_; }

protected:
    bool EnterBlocking() override {
        if (stopRequested_) return false;
        if (HINTERNET transfer = slot_.Peek(); transfer && !watch_.Watched()) watch_.Attach(transfer);
        std::lock_guard<std::mutex> guard(mutex_);
        ++entered_;
        inside_ = true;
        changed_.notify_all();
        return true;
    }
    void LeaveBlocking() noexcept override {
        std::lock_guard<std::mutex> guard(mutex_);
        inside_ = false;
    }

private:
    InternetClosingWatch watch_;  // outlives the slot, which may still hold the handle it watches
    InternetHandleSlot slot_;
    std::atomic<bool> stopRequested_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool inside_ = false;
};
