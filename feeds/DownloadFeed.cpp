#include "feeds/DownloadFeed.h"
#include "feeds/FeedTransfer.h"
#include "feeds/TransferErrorOutcome.h"
#include "feeds/StartModuleThread.h"
#include "feeds/WorkerControl.h"
#include "platform/DebugOutput.h"

std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url, const DownloadLimits& limits) {
    if (control.StopRequested()) return std::nullopt;
    const std::shared_ptr<FeedTransfer> transfer = FeedTransfer::Begin(url, limits);
    if (!transfer) {
        // The last transfer of this URL passed its deadline and still hangs.
        control.Report(FeedOutcome::Of(FeedOutcomeKind::TimedOut));
        DebugOutputNarrow("InternetConnectA failed\n");
        return std::nullopt;
    }
    Thread thread;
    if (!StartModuleThread(thread, [transfer] { transfer->Run(); })) {
        control.Report(TransferErrorOutcome(GetLastError()));
        DebugOutputWide(L"InternetOpenA failed\n");
        return std::nullopt;
    }
    const HANDLE events[] = {transfer->Finished(), control.StopEvent()};
    const DWORD outcome = WaitForMultipleObjects(2, events, FALSE, limits.deadlineMilliseconds);
    if (outcome != WAIT_OBJECT_0 && transfer->Abandon()) {
        thread.Detach();
        if (outcome == WAIT_TIMEOUT) {
            control.Report(FeedOutcome::Of(FeedOutcomeKind::TimedOut));
            DebugOutputNarrow("InternetReadFile failed\n");
        }
        return std::nullopt;
    }
    thread.Join();
    if (control.StopRequested()) return std::nullopt;
    if (transfer->Outcome().kind != FeedOutcomeKind::NotYetRead) control.Report(transfer->Outcome());
    return transfer->TakeBody();
}
