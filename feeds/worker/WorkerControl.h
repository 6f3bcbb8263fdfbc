#pragma once
#include "feeds/rules/StopScope.h"
#include <windows.h>

// What the per-URL steps of a pass need of the worker that runs them: the
// stop request, blocking calls during which the worker may be let go, and an
// event for steps that wait for work of their own and must wake at a stop.
class WorkerControl : public StopScope {
public:
    // Signalled, and left signalled, once a stop is requested.
    virtual HANDLE StopEvent() const = 0;

protected:
    ~WorkerControl() = default;
};
