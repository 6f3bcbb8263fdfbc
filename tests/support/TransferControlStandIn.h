#pragma once
#include "feeds/transfer/TransferControl.h"
#include "tests/support/InternetClosingWatch.h"
#include "tests/support/BlockingCallLog.h"
#include <atomic>

// Stands in for whoever runs one transfer: a stop the test requests (as when
// the transfer is given up), the transfer slot, and blocking calls the test
// can see: it counts them, tells when one is in progress, and watches the
// handle that the slot holds as a blocking call begins (the transfer that the
// call reads).
class TransferControlStandIn final : public TransferControl {
public:
    bool StopRequested() const override { return stopRequested_.load(); }
    InternetHandleSlot& CurrentTransfer() override { return slot_; }

    // As giving a transfer up does: the stop first, then the transfer closed.
    void RequestStop(bool abortTransfer) {
        stopRequested_ = true;
        if (abortTransfer) slot_.Close();
    }

    // Waits until the given number of blocking calls has begun and one of them
    // is still in progress; false when the time ran out first.
    bool WaitInsideCall(int count, DWORD milliseconds) { return calls_.WaitInside(count, milliseconds); }
    int BlockingCalls() { return calls_.Count(); }
    InternetClosingWatch& TransferWatch() { return watch_; }

    bool EnterBlocking(bool evenAfterStop) override {
        if (stopRequested_ && !evenAfterStop) return false;
        if (HINTERNET transfer = slot_.Peek(); transfer && !watch_.Watched()) watch_.Attach(transfer);
        calls_.Entered();
        return true;
    }
    void LeaveBlocking() noexcept override { calls_.Left(); }

private:
    InternetClosingWatch watch_;  // outlives the slot, which may still hold the handle it watches
    InternetHandleSlot slot_;
    std::atomic<bool> stopRequested_{false};
    BlockingCallLog calls_;
};
