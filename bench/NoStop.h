#pragma once
#include "feeds/rules/StopScope.h"

// A scope no stop ever reaches, for timing the reading's own steps: nothing
// counted or waited for around the calls it runs.
class NoStop final : public StopScope {
public:
    bool StopRequested() const override { return false; }
    bool EnterBlocking(bool) override { return true; }
    void LeaveBlocking() noexcept override {}
};
