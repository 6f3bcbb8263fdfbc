#include "feeds/worker/FeedWorker.h"
#include "feeds/store/AddressParts.h"
#include <windows.h>
#include <msxml.h>
#include <cstddef>
#include <new>

FeedWorker::FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
                       std::shared_ptr<FeedOperations> operations, std::shared_ptr<FeedLedger> ledger,
                       std::shared_ptr<PassClock> clock)
    : receiver_(std::move(receiver)), feedUrlList_(std::move(feedUrlList)), operations_(std::move(operations)),
      ledger_(std::move(ledger)), clock_(std::move(clock)), stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      periodChanged_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (!stopEvent_ || !periodChanged_) throw std::bad_alloc();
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

bool FeedWorker::ReadBody(IXMLDOMDocument* document, const std::u16string& url, FeedBody body,
                          FeedFetched& fetched) {
    // Links resolve against the address that answered (a canned body has
    // none but its own), without its credentials: they are for the feed's
    // own requests, never for a link the strip shows or opens.
    const std::u16string answered = ShownAddress(body.Url().empty() ? url : body.Url());
    std::vector<FeedMessage>& messages = fetched.messages;
    const size_t before = messages.size();
    fetched.reading = operations_->Read(*this, document, std::move(body), answered, messages);
    // What counts as a message follows what the ticker shows.
    fetched.reading->messages = ShownCount(messages, titleOnlyShown_);
    // A link that names credentials of its own loses them too.
    for (size_t i = before; i < messages.size(); ++i)
        if (SplitAddress(messages[i].Link.View()).userInfo)
            messages[i].Link = SharedText(ShownAddress(messages[i].Link.View()));
    return !StopRequested();
}

bool FeedWorker::FetchFeed(IXMLDOMDocument* document, const std::u16string& url, FeedSettlement& settlement) {
    FeedFetched fetched;
    fetched.asked = clock_->Now();
    fetched.titleOnlyShown = titleOnlyShown_;
    FeedAsk ask = ledger_->Ask(url, fetched.asked);
    if (!ask.due) {
        settlement = std::move(ask.held);
        return true;
    }
    const ULONGLONG start = GetTickCount64();
    fetched.answer = operations_->Fetch(*this, url, {std::move(ask.validators), {}});
    if (StopRequested()) return false;
    if (std::optional<FeedBody> body = std::move(fetched.answer.body)) {
        fetched.answer.body.reset();
        const unsigned redirects = body->Redirects();
        const std::u16string page = body->Url().empty() ? url : body->Url();
        if (!ReadBody(document, url, std::move(*body), fetched)) return false;
        if (fetched.reading->format == FeedFormat::HtmlPage && !fetched.reading->feedLink.empty()) {
            const std::u16string feedLink = fetched.reading->feedLink;
            const ULONGLONG elapsed = GetTickCount64() - start;
            const DownloadSpent spent{static_cast<uint32_t>(elapsed < UINT32_MAX ? elapsed : UINT32_MAX), redirects};
            // The page hands its reader on as a redirect would, under the same rule.
            fetched.discovered.emplace();
            if (MayFollow(page, feedLink))
                fetched.discovered = operations_->Fetch(*this, WithCredentialsOf(page, feedLink), {{}, spent});
            else
                fetched.discovered->outcome = FeedOutcome::Of(FeedOutcomeKind::RefusedRedirect);
            if (StopRequested()) return false;
            fetched.reading = FeedReading();
            if (std::optional<FeedBody> feed = std::move(fetched.discovered->body)) {
                fetched.discovered->body.reset();
                if (!ReadBody(document, feedLink, std::move(*feed), fetched)) return false;
            }
            fetched.reading->discoveredFeed = feedLink;
        }
    }
    settlement = ledger_->Settle(url, std::move(fetched), clock_->Now());
    return true;
}

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList,
                           std::vector<FeedStatus>& statuses) {
    ledger_->BeginPass(feedUrlList_);
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        const std::u16string& url = feedUrlList_[i];
        FeedSettlement settlement;
        try {
            if (!FetchFeed(document, url, settlement)) break;
        } catch (const std::bad_alloc&) {
            // A feed too large for memory contributes nothing, not even the
            // messages it had read; the pass goes on with the next one.
            settlement = FeedSettlement{{}, FeedOutcome::Of(FeedOutcomeKind::TooLarge), clock_->Now()};
            try {
                FeedFetched failed;
                failed.asked = settlement.tried;
                failed.answer.outcome = settlement.outcome;
                ledger_->Settle(url, std::move(failed), settlement.tried);
            } catch (const std::bad_alloc&) {
            }
        }
        statuses[i].outcome = std::move(settlement.outcome);
        statuses[i].triedUtcMilliseconds = settlement.tried;
        statuses[i].messageCount = static_cast<uint32_t>(ShownCount(settlement.messages, titleOnlyShown_));
        for (FeedMessage& message : settlement.messages) message.Feed = static_cast<uint32_t>(i);
        passList.insert(passList.end(), std::make_move_iterator(settlement.messages.begin()),
                        std::make_move_iterator(settlement.messages.end()));
    }
}

void FeedWorker::Run() {
    while (!StopRequested()) {
        // A request made before this pass is answered by it.
        passRequested_.store(false);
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
        // A pass asked for at once is due as soon as the wait begins.
        clock_->WaitBetweenPasses(stopEvent_.Get(), periodChanged_.Get(),
                                  [this] { return passRequested_.load() ? 0 : receiver_->RefreshPeriod(); });
    }
}
