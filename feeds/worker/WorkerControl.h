#pragma once
#include "feeds/rules/StopScope.h"
#include <windows.h>

class TransferThread;

// What the per-URL steps of a pass need of the worker that runs them: the
// stop request, blocking calls during which the worker may be let go, and an
// event for steps that wait for work of their own and must wake at a stop.
class WorkerControl : public StopScope {
public:
    // Signalled, and left signalled, once a stop is requested.
    virtual HANDLE StopEvent() const = 0;

    // Runs the call with the pass's document object to itself: it reads one
    // body at a time, while the lanes' decoding and message building go on
    // beside it. Steps that take the document this way say so
    // (FeedOperations::TakesDocument).
    template <class Call>
    void WithDocument(Call&& call) {
        TakeDocument();
        struct GiveBack {
            WorkerControl& control;
            ~GiveBack() { control.GiveDocumentBack(); }
        } giveBack{*this};
        call();
    }
    // The two halves of WithDocument, for stand-ins that pass them on; a
    // control of one thread has nothing to guard.
    virtual void TakeDocument() {}
    virtual void GiveDocumentBack() noexcept {}

    // The thread that runs this lane's downloads one after another; null:
    // each download starts a thread of its own.
    virtual TransferThread* Transfers() { return nullptr; }

protected:
    ~WorkerControl() = default;
};
