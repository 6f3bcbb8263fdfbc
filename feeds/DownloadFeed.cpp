#include "feeds/DownloadFeed.h"
#include "feeds/FeedTransfer.h"
#include "feeds/StartModuleThread.h"
#include "feeds/WorkerControl.h"
#include "platform/DebugOutput.h"

FeedAnswer DownloadFeed(WorkerControl& control, const std::u16string& url, const FeedValidators& validators,
                        const DownloadLimits& limits) {
    if (control.StopRequested()) return {};
    const std::shared_ptr<FeedTransfer> transfer = FeedTransfer::Begin(url, validators, limits);
    if (!transfer) {
        DebugOutputNarrow("InternetConnectA failed\n");
        return {};
    }
    Thread thread;
    if (!StartModuleThread(thread, [transfer] { transfer->Run(); })) {
        DebugOutputWide(L"InternetOpenA failed\n");
        return {};
    }
    const HANDLE events[] = {transfer->Finished(), control.StopEvent()};
    const DWORD outcome = WaitForMultipleObjects(2, events, FALSE, limits.deadlineMilliseconds);
    if (outcome != WAIT_OBJECT_0 && transfer->Abandon()) {
        thread.Detach();
        if (outcome == WAIT_TIMEOUT) DebugOutputNarrow("InternetReadFile failed\n");
        return {};
    }
    thread.Join();
    if (control.StopRequested()) return {};
    return transfer->TakeAnswer();
}
