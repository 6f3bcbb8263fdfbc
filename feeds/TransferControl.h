#pragma once
#include "platform/InternetHandle.h"

// What the per-URL steps of a pass need of the worker that runs them: whether
// a stop has been requested, a scope for calls that may block for long, and
// the slot of the transfer in progress, which a stop may close so that a
// pending read fails. The worker implements it; a test can stand in for it.
class TransferControl {
public:
    virtual bool StopRequested() const = 0;
    virtual InternetHandleSlot& CurrentTransfer() = 0;

    // Runs a call that may block (on the network, or in a long parse).
    // Returns false, without running it, when a stop was already requested.
    // While it runs, the worker's owner may stop waiting for the thread and let
    // it go, so the call must touch only what the caller holds itself.
    template <class Call>
    bool Blocking(Call&& call) {
        if (!EnterBlocking()) return false;
        struct Leave {
            TransferControl& control;
            ~Leave() { control.LeaveBlocking(); }
        } leave{*this};
        call();
        return true;
    }

protected:
    ~TransferControl() = default;
    // False, after undoing what it did, when a stop was already requested.
    virtual bool EnterBlocking() = 0;
    virtual void LeaveBlocking() noexcept = 0;
};
