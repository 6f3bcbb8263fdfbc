/*
 * Runs one transfer on a helper thread and turns its outcome into a body or nothing; the thread's
 * lambda shares ownership of the transfer, so a detached thread can outlast this call.
 */
#include "feeds/DownloadFeed.h"
#include "feeds/FeedTransfer.h"
#include "feeds/StartModuleThread.h"
#include "feeds/WorkerControl.h"
#include "platform/DebugOutput.h"

std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url, const DownloadLimits& limits) {
    if (control.StopRequested()) return std::nullopt;
    if (limits.deadlineMilliseconds == 0) {
        // An earlier download of the feed took all of its time.
        DebugOutputNarrow("InternetReadFile failed\n");
        return std::nullopt;
    }
    const std::shared_ptr<FeedTransfer> transfer = FeedTransfer::Begin(url, limits);
    if (!transfer) {
        DebugOutputNarrow("InternetConnectA failed\n");
        return std::nullopt;
    }
    Thread thread;
    if (!StartModuleThread(thread, [transfer] { transfer->Run(); })) {
        DebugOutputWide(L"InternetOpenA failed\n");
        return std::nullopt;
    }
    const HANDLE events[] = {transfer->Finished(), control.StopEvent()};
    const DWORD outcome = WaitForMultipleObjects(2, events, FALSE, limits.deadlineMilliseconds);
    // A finished transfer has index 0, so it wins when both events are set. If Abandon returns
    // false, the thread is joined as after a normal finish, and a body can still be returned after
    // a timeout.
    if (outcome != WAIT_OBJECT_0 && transfer->Abandon()) {
        thread.Detach();
        if (outcome == WAIT_TIMEOUT) DebugOutputNarrow("InternetReadFile failed\n");
        return std::nullopt;
    }
    thread.Join();
    if (control.StopRequested()) return std::nullopt;
    return transfer->TakeBody();
}
