#pragma once
#include "feeds/FeedOutcome.h"
#include "feeds/StopScope.h"
#include <windows.h>

// What the per-URL steps of a pass need of the worker that runs them: the
// stop request, blocking calls during which the worker may be let go, an
// event for steps that wait for work of their own and must wake at a stop,
// and where a step tells what happened to the feed.
class WorkerControl : public StopScope {
public:
    // Signalled, and left signalled, once a stop is requested.
    virtual HANDLE StopEvent() const = 0;
    // What a step found out about the feed it works on; a later report of
    // the same step replaces an earlier one. A step that reports nothing
    // leaves the worker to judge by what it returned.
    virtual void Report(const FeedOutcome& outcome) { (void)outcome; }

protected:
    ~WorkerControl() = default;
};
