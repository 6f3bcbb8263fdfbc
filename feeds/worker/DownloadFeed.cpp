#include "feeds/worker/DownloadFeed.h"
#include "feeds/transfer/FeedFailureLog.h"
#include "feeds/transfer/FeedTransfer.h"
#include "feeds/worker/StartModuleThread.h"
#include "feeds/worker/TransferThread.h"
#include "feeds/outcome/TransferErrorOutcome.h"
#include "feeds/worker/WorkerControl.h"

namespace {

// Waits for the stop, for the event, or for the deadline that began at start.
DWORD WaitWithin(WorkerControl& control, HANDLE event, ULONGLONG start, DWORD deadline) {
    const ULONGLONG elapsed = GetTickCount64() - start;
    const DWORD remaining = elapsed >= deadline ? 0 : static_cast<DWORD>(deadline - elapsed);
    const HANDLE events[] = {event, control.StopEvent()};
    return WaitForMultipleObjects(2, events, FALSE, remaining);
}

FeedAnswer Unanswered(FeedOutcome outcome) {
    FeedAnswer answer;
    answer.outcome = std::move(outcome);
    return answer;
}

}  // namespace

FeedAnswer DownloadFeed(WorkerControl& control, const std::u16string& url, const FeedValidators& validators,
                        const DownloadLimits& limits, std::shared_ptr<FeedSession> session) {
    if (control.StopRequested()) return {};
    if (limits.deadlineMilliseconds == 0) {
        // An earlier download of the same feed (the page that named it) took all of its time.
        LogFeedFailure("feed given up: the page that named it took all of its time");
        return Unanswered(FeedOutcome::Of(FeedOutcomeKind::TimedOut));
    }
    const ULONGLONG start = GetTickCount64();
    // A transfer of this URL given up before (by a restart, or at an earlier
    // deadline) may still be inside its call: this one begins once it has
    // ended, within the same deadline.
    while (const std::shared_ptr<FeedTransfer> earlier = FeedTransfer::GivenUp(url)) {
        const DWORD outcome = WaitWithin(control, earlier->Finished(), start, limits.deadlineMilliseconds);
        if (outcome == WAIT_OBJECT_0) continue;
        if (outcome != WAIT_TIMEOUT) return {};
        LogFeedFailure("feed given up: an earlier transfer of it did not end in time");
        return Unanswered(FeedOutcome::Of(FeedOutcomeKind::TimedOut));
    }
    if (!session) session = std::make_shared<FeedSession>();
    const auto transfer = std::make_shared<FeedTransfer>(std::move(session), url, validators, limits);
    TransferThread* const lane = control.Transfers();
    Thread thread;
    if (!(lane ? lane->Run([transfer] { transfer->Run(); })
               : StartModuleThread(thread, [transfer] { transfer->Run(); }))) {
        const DWORD error = GetLastError();
        LogFeedFailure("feed not downloaded", "CreateThread", error);
        return Unanswered(TransferErrorOutcome(error));
    }
    const DWORD outcome = WaitWithin(control, transfer->Finished(), start, limits.deadlineMilliseconds);
    if (outcome != WAIT_OBJECT_0 && transfer->Abandon()) {
        if (lane) lane->LetGo();
        thread.Detach();
        if (outcome != WAIT_TIMEOUT) return {};
        LogFeedFailure("feed given up: its download passed the deadline");
        return Unanswered(FeedOutcome::Of(FeedOutcomeKind::TimedOut));
    }
    // The lane's thread goes on to the next download; a thread of its own ends now.
    thread.Join();
    if (control.StopRequested()) return {};
    return transfer->TakeAnswer();
}
