#pragma once
#include "feeds/rules/StopScope.h"
#include "platform/InternetHandle.h"

// What one transfer needs of whoever runs it: a stop (the transfer was given
// up), blocking calls that the stop may abandon, and the slot of its URL
// handle, which the one who gives it up closes, so that a pending call fails
// where the platform allows it.
class TransferControl : public StopScope {
public:
    virtual InternetHandleSlot& CurrentTransfer() = 0;

protected:
    ~TransferControl() = default;
};
