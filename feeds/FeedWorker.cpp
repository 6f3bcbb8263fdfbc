#include "feeds/FeedWorker.h"
#include <windows.h>
#include <msxml.h>
#include <cstddef>
#include <new>

FeedWorker::FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
                       std::shared_ptr<FeedOperations> operations)
    : receiver_(std::move(receiver)), feedUrlList_(std::move(feedUrlList)), operations_(std::move(operations)),
      stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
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

int64_t UtcMillisecondsNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t ticks = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return ticks / 10000 - 11644473600000;  // from 1601 to 1970
}

}  // namespace

bool FeedWorker::FetchFeed(const std::u16string& url, IXMLDOMDocument* document, std::vector<FeedMessage>& passList,
                           FeedStatus& status) {
    const size_t before = passList.size();
    status.triedUtcMilliseconds = UtcMillisecondsNow();
    reported_.reset();
    // What the transfer told (an error status with a body, for one) outweighs
    // what the parse of that body finds.
    std::optional<FeedOutcome> transferred;
    try {
        std::optional<FeedBody> body = operations_->DownloadFeed(*this, url);
        transferred = std::move(reported_);
        reported_.reset();
        if (body) {
            std::u16string text;
            // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
            if (!Blocking([&] {
                    text = operations_->DecodeFeedText(*body);
                    body.reset();
                }))
                return false;
            operations_->ExtractItems(*this, document, text, passList);
        } else if (!transferred) {
            transferred = FeedOutcome::Of(FeedOutcomeKind::TransferFailed);
        }
    } catch (const std::bad_alloc&) {
        // A feed too large for memory contributes nothing, not even the
        // messages it had added; the pass goes on with the next one.
        passList.erase(passList.begin() + static_cast<std::ptrdiff_t>(before), passList.end());
        transferred = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
    }
    const size_t count = passList.size() - before;
    status.messageCount = static_cast<uint32_t>(count);
    status.outcome = JudgeFeed(transferred, reported_, count);
    reported_.reset();
    return true;
}

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList,
                           std::vector<FeedStatus>& statuses) {
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i)
        if (!FetchFeed(feedUrlList_[i], document, passList, statuses[i])) break;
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
        const int32_t period = receiver_->RefreshPeriod();
        // A negative period (never set by the options page) waits for a stop only.
        WaitForSingleObject(stopEvent_.Get(), period < 0 ? INFINITE : static_cast<DWORD>(period));
    }
}
