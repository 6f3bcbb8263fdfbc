#include "feeds/worker/FeedWorker.h"
#include "feeds/formats/ReadingOutcome.h"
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

bool FeedWorker::ReadBody(IXMLDOMDocument* document, const std::u16string& url, std::optional<FeedBody>& body,
                          std::vector<FeedMessage>& messages, FeedReading& reading) {
    // Links resolve against the address that answered; a canned body has none but its own.
    const std::u16string answered = body->Url().empty() ? url : body->Url();
    std::u16string text;
    // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
    if (!Blocking([&] {
            text = operations_->DecodeFeedText(*body);
            body.reset();
        }))
        return false;
    reading = operations_->ExtractItems(*this, document, text, answered, messages);
    return !StopRequested();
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

// What the transfer told of an answer (an error status with a body, for
// one); nothing for a plain body.
std::optional<FeedOutcome> TransferOutcome(FeedAnswer& answer) {
    std::optional<FeedOutcome> told = std::move(answer.outcome);
    if (answer.status >= 400 && (!told || told->kind == FeedOutcomeKind::EmptyAnswer))
        told = FeedOutcome::Status(answer.status);
    if (!told && !answer.body && answer.status == 0) told = FeedOutcome::Of(FeedOutcomeKind::TransferFailed);
    return told;
}

}  // namespace

bool FeedWorker::FetchFeed(IXMLDOMDocument* document, const std::u16string& url, std::vector<FeedMessage>& messages,
                           FeedReading& reading, FeedStatus& status) {
    status.triedUtcMilliseconds = clock_->Now();
    const std::optional<FeedValidators> validators = schedule_->Due(url, clock_->Now());
    if (!validators) {
        const FeedFetchResult skipped = schedule_->Skipped(url, messages);
        const size_t shown = ShownCount(messages, titleOnlyShown_);
        status.messageCount = static_cast<uint32_t>(shown);
        status.outcome = ScheduledOutcome(skipped).value_or(
            FeedOutcome::Of(shown == 0 ? FeedOutcomeKind::NoUsableItems : FeedOutcomeKind::Read));
        return true;
    }
    const ULONGLONG start = GetTickCount64();
    FeedAnswer answer = operations_->Fetch(*this, url, *validators);
    if (StopRequested()) return false;
    // What the transfer told outweighs what the parse of its body finds.
    std::optional<FeedOutcome> transferred = TransferOutcome(answer);
    std::optional<FeedOutcome> parsed;
    const FetchVerdict verdict = ClassifyAnswer(answer.status, answer.body.has_value(), answer.retryAfter, clock_->Now());
    if (verdict.kind == FetchVerdict::Kind::Body) {
        const unsigned redirects = answer.body->Redirects();
        if (!ReadBody(document, url, answer.body, messages, reading)) return false;
        if (reading.format == FeedFormat::HtmlPage && !reading.feedLink.empty()) {
            const std::u16string feedLink = reading.feedLink;
            const ULONGLONG elapsed = GetTickCount64() - start;
            const DownloadSpent spent{static_cast<uint32_t>(elapsed < UINT32_MAX ? elapsed : UINT32_MAX), redirects};
            FeedAnswer feed = operations_->FetchDiscovered(*this, feedLink, spent);
            if (StopRequested()) return false;
            // The page's feed tells the outcome now.
            transferred = TransferOutcome(feed);
            reading = FeedReading();
            if (feed.body && !ReadBody(document, feedLink, feed.body, messages, reading)) return false;
            reading.discoveredFeed = feedLink;
            // The page's validators would keep its feed's messages as they are
            // while the feed itself changes: a page is always asked afresh.
            answer.validators = {};
        }
        reading.messages = ShownCount(messages, titleOnlyShown_);
        parsed = ReadingOutcome(reading);
    }
    const FeedFetchResult result = schedule_->Answered(url, verdict, std::move(answer.validators), messages);
    const size_t shown = ShownCount(messages, titleOnlyShown_);
    status.messageCount = static_cast<uint32_t>(shown);
    const std::optional<FeedOutcome> scheduled = ScheduledOutcome(result);
    status.outcome = scheduled ? *scheduled : JudgeFeed(transferred, parsed, shown);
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
            FeedReading reading;
            if (!FetchFeed(document, url, messages, reading, statuses[i])) break;
            if (const auto first = firstPlace.find(url); first != firstPlace.end()) {
                statuses[i].outcome = statuses[first->second].outcome;
                statuses[i].triedUtcMilliseconds = statuses[first->second].triedUtcMilliseconds;
            } else {
                firstPlace.emplace(url, i);
            }
            for (FeedMessage& message : messages) message.Feed = static_cast<uint32_t>(i);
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
        titleOnlyShown_ = receiver_->TitleOnlyShown();
        FetchPass(document.Get(), passList, statuses);
        // A pass cut short by a stop is not reported: its owner empties the
        // store anyway, or is gone.
        if (StopRequested()) break;
        // When no feed gave a message, the strip tells why, feed by feed,
        // rather than "Connecting..." for ever.
        if (ShownCount(passList, titleOnlyShown_) == 0) passList = FailureMessages(statuses);
        receiver_->PassFinished(std::move(passList), std::move(statuses));
        // A negative period (never set by the options page) waits for a stop only.
        clock_->WaitBetweenPasses(stopEvent_.Get(), receiver_->RefreshPeriod());
    }
}
