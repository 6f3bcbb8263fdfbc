#include "feeds/FeedWorker.h"
#include <windows.h>
#include <msxml.h>
#include <cstddef>
#include <map>
#include <new>

FeedWorker::FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
                       std::shared_ptr<FeedOperations> operations, std::shared_ptr<FetchSchedule> schedule,
                       std::shared_ptr<PassClock> clock)
    : receiver_(std::move(receiver)), feedUrlList_(std::move(feedUrlList)), operations_(std::move(operations)),
      schedule_(std::move(schedule)), clock_(std::move(clock)), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!stopEvent_) throw std::bad_alloc();
}

bool FeedWorker::EnterBlocking(bool evenAfterStop) {
    inBlockingCall_.store(true);
    if (evenAfterStop || !stopRequested_.load()) return true;
    inBlockingCall_.store(false);
    return false;
}

void FeedWorker::RequestStop() {
    stopRequested_.store(true);
    SetEvent(stopEvent_.Get());
}

void FeedWorker::Report(const FeedOutcome& outcome) {
    try {
        reported_ = outcome;
    } catch (const std::bad_alloc&) {
        reported_ = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
    }
}

namespace {

// A result the schedule decided on (kept messages, or a wait), as an outcome;
// nothing for one that the answer's own outcome tells.
std::optional<FeedOutcome> ScheduledOutcome(const FeedFetchResult& result) {
    if (result.kind == FeedFetchResult::Kind::NotModified) return FeedOutcome::Of(FeedOutcomeKind::NotChanged);
    if (result.kind != FeedFetchResult::Kind::AskedToWait) return std::nullopt;
    FeedOutcome outcome = FeedOutcome::Of(FeedOutcomeKind::AskedToWait);
    outcome.untilUtcMilliseconds = result.waitUntil;
    return outcome;
}

}  // namespace

bool FeedWorker::FetchFeed(IXMLDOMDocument* document, const std::u16string& url, std::vector<FeedMessage>& messages,
                           FeedStatus& status) {
    status.triedUtcMilliseconds = clock_->Now();
    reported_.reset();
    const std::optional<FeedValidators> validators = schedule_->Due(url, clock_->Now());
    if (!validators) {
        const FeedFetchResult skipped = schedule_->Skipped(url, messages);
        status.messageCount = static_cast<uint32_t>(messages.size());
        status.outcome = ScheduledOutcome(skipped).value_or(
            FeedOutcome::Of(messages.empty() ? FeedOutcomeKind::NoUsableItems : FeedOutcomeKind::Read));
        return true;
    }
    FeedAnswer answer = operations_->Fetch(*this, url, *validators);
    if (StopRequested()) return false;
    // What the transfer told (an error status with a body, for one) outweighs
    // what the parse of that body finds.
    std::optional<FeedOutcome> transferred = std::move(answer.outcome);
    if (answer.status >= 400 && (!transferred || transferred->kind == FeedOutcomeKind::EmptyAnswer))
        transferred = FeedOutcome::Status(answer.status);
    if (!transferred && !answer.body && answer.status == 0) transferred = FeedOutcome::Of(FeedOutcomeKind::TransferFailed);
    reported_.reset();
    const FetchVerdict verdict = ClassifyAnswer(answer.status, answer.body.has_value(), answer.retryAfter, clock_->Now());
    if (verdict.kind == FetchVerdict::Kind::Body) {
        std::u16string text;
        // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
        if (!Blocking([&] {
                text = operations_->DecodeFeedText(*answer.body);
                answer.body.reset();
            }))
            return false;
        operations_->ExtractItems(*this, document, text, messages);
        if (StopRequested()) return false;
    }
    const FeedFetchResult result = schedule_->Answered(url, verdict, std::move(answer.validators), messages);
    status.messageCount = static_cast<uint32_t>(messages.size());
    const std::optional<FeedOutcome> scheduled = ScheduledOutcome(result);
    status.outcome = scheduled ? *scheduled : JudgeFeed(transferred, reported_, messages.size());
    return true;
}

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList,
                           std::vector<FeedStatus>& statuses) {
    schedule_->BeginPass(feedUrlList_);
    // A URL listed twice is fetched once a pass; its later places tell what the first found.
    std::map<std::u16string, size_t> firstPlace;
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        const std::u16string& url = feedUrlList_[i];
        std::vector<FeedMessage> messages;
        try {
            if (!FetchFeed(document, url, messages, statuses[i])) break;
            if (const auto first = firstPlace.find(url); first != firstPlace.end()) {
                statuses[i].outcome = statuses[first->second].outcome;
                statuses[i].triedUtcMilliseconds = statuses[first->second].triedUtcMilliseconds;
            } else {
                firstPlace.emplace(url, i);
            }
            passList.insert(passList.end(), std::make_move_iterator(messages.begin()),
                            std::make_move_iterator(messages.end()));
        } catch (const std::bad_alloc&) {
            // A feed too large for memory contributes nothing, not even the
            // messages it had read; the pass goes on with the next one.
            statuses[i].outcome = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
            statuses[i].messageCount = 0;
            try {
                std::vector<FeedMessage> none;
                schedule_->Answered(url, FetchVerdict(), {}, none);
            } catch (const std::bad_alloc&) {
            }
        }
    }
}

void FeedWorker::Run() {
    while (!StopRequested()) {
        std::vector<FeedMessage> passList;
        std::vector<FeedStatus> statuses = NotYetRead(feedUrlList_);
        // Held for the whole pass, so that a thread let go inside a parse
        // keeps the object it parses with alive.
        const ComPtr<IXMLDOMDocument> document = receiver_->XmlDocument();
        FetchPass(document.Get(), passList, statuses);
        // A pass cut short by a stop is not reported: its owner empties the
        // store anyway, or is gone.
        if (StopRequested()) break;
        // When no feed gave a message, the strip tells why, feed by feed,
        // rather than "Connecting..." for ever.
        if (passList.empty()) passList = FailureMessages(statuses);
        receiver_->PassFinished(std::move(passList), std::move(statuses));
        // A negative period (never set by the options page) waits for a stop only.
        clock_->WaitBetweenPasses(stopEvent_.Get(), receiver_->RefreshPeriod());
    }
}
