#include "feeds/worker/FeedWorker.h"
#include "feeds/store/AddressParts.h"
#include "platform/Thread.h"
#include <windows.h>
#include <msxml.h>
#include <algorithm>
#include <cstddef>
#include <new>

FeedWorker::FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
                       std::shared_ptr<FeedOperations> operations, std::shared_ptr<FeedLedger> ledger,
                       std::shared_ptr<PassClock> clock, std::shared_ptr<FeedCacheFile> cache)
    : receiver_(std::move(receiver)), feedUrlList_(std::move(feedUrlList)), operations_(std::move(operations)),
      ledger_(std::move(ledger)), clock_(std::move(clock)), cache_(std::move(cache)),
      stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), periodChanged_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    if (!stopEvent_ || !periodChanged_) throw std::bad_alloc();
}

bool FeedWorker::EnterBlocking(bool evenAfterStop) {
    ++blockingCalls_;
    if (evenAfterStop || !stopRequested_.load()) return true;
    --blockingCalls_;
    return false;
}

void FeedWorker::RequestStop() {
    stopRequested_.store(true);
    SetEvent(stopEvent_.Get());
}

bool FeedWorker::ReadBody(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url, FeedBody body,
                          FeedFetched& fetched) {
    // Links resolve against the address that answered (a canned body has
    // none but its own), without its credentials: they are for the feed's
    // own requests, never for a link the strip shows or opens.
    const std::u16string answered = ShownAddress(body.Url().empty() ? url : body.Url());
    std::vector<FeedMessage>& messages = fetched.messages;
    const size_t before = messages.size();
    {
        std::unique_lock<std::recursive_mutex> guard(reading_, std::defer_lock);
        if (!operations_->TakesDocument()) guard.lock();
        if (StopRequested()) return false;
        fetched.reading = operations_->Read(turn.control, document, std::move(body), answered, messages);
    }
    // What counts as a message follows what the ticker shows.
    fetched.reading->messages = ShownCount(messages, titleOnlyShown_);
    // A link that names credentials of its own loses them too.
    for (size_t i = before; i < messages.size(); ++i)
        if (SplitAddress(messages[i].Link.View()).userInfo)
            messages[i].Link = SharedText(ShownAddress(messages[i].Link.View()));
    return !StopRequested();
}

void FeedWorker::LaneTurn::Downloaded() {
    std::lock_guard<std::mutex> held(lanes.lock);
    lanes.schedule.Downloaded(feed);
    lanes.changed.notify_all();
}

bool FeedWorker::LaneTurn::Resume(const FeedWorker& worker) {
    std::unique_lock<std::mutex> held(lanes.lock);
    // The feed that holds the server is downloading, and a download ends at a stop.
    lanes.changed.wait(held, [&] { return worker.StopRequested() || lanes.schedule.Resume(feed); });
    return !worker.StopRequested();
}

bool FeedWorker::FetchFeed(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url,
                           FeedSettlement& settlement) {
    FeedFetched fetched;
    fetched.asked = clock_->Now();
    fetched.titleOnlyShown = titleOnlyShown_;
    FeedAsk ask = ledger_->Ask(url, fetched.asked);
    if (!ask.due) {
        settlement = std::move(ask.held);
        return true;
    }
    const ULONGLONG start = GetTickCount64();
    fetched.answer = operations_->Fetch(turn.control, url, {std::move(ask.validators), {}});
    turn.Downloaded();
    if (StopRequested()) return false;
    if (std::optional<FeedBody> body = std::move(fetched.answer.body)) {
        fetched.answer.body.reset();
        const unsigned redirects = body->Redirects();
        const std::u16string page = body->Url().empty() ? url : body->Url();
        if (!ReadBody(document, turn, url, std::move(*body), fetched)) return false;
        if (fetched.reading->format == FeedFormat::HtmlPage && !fetched.reading->feedLink.empty()) {
            const std::u16string feedLink = fetched.reading->feedLink;
            const ULONGLONG elapsed = GetTickCount64() - start;
            const DownloadSpent spent{static_cast<uint32_t>(elapsed < UINT32_MAX ? elapsed : UINT32_MAX), redirects};
            // The page hands its reader on as a redirect would, under the same rule.
            fetched.discovered.emplace();
            if (MayFollow(page, feedLink)) {
                if (!turn.Resume(*this)) return false;
                fetched.discovered = operations_->Fetch(turn.control, WithCredentialsOf(page, feedLink), {{}, spent});
                turn.Downloaded();
            } else
                fetched.discovered->outcome = FeedOutcome::Of(FeedOutcomeKind::RefusedRedirect);
            if (StopRequested()) return false;
            fetched.reading = FeedReading();
            if (std::optional<FeedBody> feed = std::move(fetched.discovered->body)) {
                fetched.discovered->body.reset();
                if (!ReadBody(document, turn, feedLink, std::move(*feed), fetched)) return false;
            }
            fetched.reading->discoveredFeed = feedLink;
        }
    }
    settlement = ledger_->Settle(url, std::move(fetched), clock_->Now());
    return true;
}

FeedSettlement FeedWorker::SettleFeed(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url,
                                      bool& stopped) {
    FeedSettlement settlement;
    try {
        stopped = !FetchFeed(document, turn, url, settlement);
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
    return settlement;
}

std::vector<FeedMessage> FeedWorker::Flat(const PassView& view, bool finished) const {
    std::vector<FeedMessage> list;
    size_t count = 0;
    for (const std::vector<FeedMessage>& messages : view.messages) count += messages.size();
    list.reserve(count);
    for (const std::vector<FeedMessage>& messages : view.messages) list.insert(list.end(), messages.begin(), messages.end());
    // When no feed gave a message, the strip tells why, feed by feed,
    // rather than "Connecting..." for ever.
    if (finished && ShownCount(list, titleOnlyShown_) == 0) list = FailureMessages(view.statuses);
    return list;
}

void FeedWorker::RunLane(IXMLDOMDocument* document, Lanes& lanes, PassView& view) {
    LaneControl control(*this);
    PassSchedule& schedule = lanes.schedule;
    std::unique_lock<std::mutex> held(lanes.lock);
    for (;;) {
        std::optional<size_t> next;
        lanes.changed.wait(held, [&] { return StopRequested() || schedule.AllBegun() || (next = schedule.Begin()); });
        if (!next) return;
        const size_t i = *next;
        held.unlock();
        bool stopped = false;
        LaneTurn turn{lanes, i, control};
        FeedSettlement settlement = SettleFeed(document, turn, feedUrlList_[i], stopped);
        held.lock();
        schedule.End(i);
        lanes.changed.notify_all();
        if (stopped || StopRequested()) return;
        view.statuses[i].outcome = std::move(settlement.outcome);
        view.statuses[i].triedUtcMilliseconds = settlement.tried;
        view.statuses[i].messageCount = static_cast<uint32_t>(ShownCount(settlement.messages, titleOnlyShown_));
        for (FeedMessage& message : settlement.messages) message.Feed = static_cast<uint32_t>(i);
        view.messages[i] = std::move(settlement.messages);
        // The last feed to end reports the whole pass, after the lanes.
        if (schedule.AllBegun() && !schedule.Running()) return;
        try {
            std::vector<FeedStatus> statuses = view.statuses;
            receiver_->FeedRead(Flat(view, false), std::move(statuses));
        } catch (const std::bad_alloc&) {
            // The store waits for the pass's end; the lane goes on, or the pass would never end.
        }
    }
}

bool FeedWorker::FetchPass(IXMLDOMDocument* document, PassView& view) {
    ledger_->BeginPass(feedUrlList_);
    const size_t atOnce = std::max<size_t>(1, operations_->FeedsAtOnce());
    Lanes lanes{PassSchedule(feedUrlList_, atOnce), {}, {}};
    const size_t count = std::min(atOnce, feedUrlList_.size());
    // The first lane is this thread; the others run beside it and are
    // waited for, so that nothing of the pass outlives it.
    std::vector<Thread> others(count > 0 ? count - 1 : 0);
    for (Thread& lane : others)
        if (!lane.Start([&] { RunLane(document, lanes, view); })) break;
    if (count > 0) RunLane(document, lanes, view);
    for (Thread& lane : others) lane.Join();
    return !StopRequested();
}

void FeedWorker::ShowRemembered(PassView& view) {
    cache_->Recall(*ledger_, feedUrlList_, clock_->Now(), stopEvent_.Get());
    titleOnlyShown_ = receiver_->TitleOnlyShown();
    bool any = false;
    for (size_t i = 0; i < feedUrlList_.size(); ++i) {
        std::optional<RememberedFeed> remembered = ledger_->Recall(feedUrlList_[i]);
        if (!remembered) continue;
        any = true;
        for (FeedMessage& message : remembered->kept) message.Feed = static_cast<uint32_t>(i);
        FeedStatus& status = view.statuses[i];
        status.outcome = FeedOutcome::RememberedFrom(remembered->keptAt);
        status.triedUtcMilliseconds = remembered->tried;
        status.messageCount = static_cast<uint32_t>(ShownCount(remembered->kept, titleOnlyShown_));
        view.messages[i] = std::move(remembered->kept);
    }
    if (any && !StopRequested()) receiver_->FeedRead(Flat(view, false), view.statuses);
}

void FeedWorker::Run() {
    PassView view;
    view.messages.resize(feedUrlList_.size());
    view.statuses = NotYetRead(feedUrlList_);
    if (cache_) {
        try {
            ShowRemembered(view);
        } catch (const std::bad_alloc&) {
            // What cannot be shown is fetched as if nothing were remembered.
        }
    }
    while (!StopRequested()) {
        // A request made before this pass is answered by it.
        passRequested_.store(false);
        // Held for the whole pass, so that a thread let go inside a parse
        // keeps the object it parses with alive.
        const ComPtr<IXMLDOMDocument> document = receiver_->XmlDocument();
        titleOnlyShown_ = receiver_->TitleOnlyShown();
        // A pass cut short by a stop is not reported: its owner empties the
        // store anyway, or is gone.
        if (!FetchPass(document.Get(), view)) break;
        // Kept before the pass is reported: whoever sees its end finds the cache written.
        if (cache_) {
            try {
                cache_->Keep(*ledger_, clock_->Now(), stopEvent_.Get());
            } catch (const std::bad_alloc&) {
                // What was not kept is kept after the next pass.
            }
        }
        std::vector<FeedStatus> statuses = view.statuses;
        receiver_->PassFinished(Flat(view, true), std::move(statuses));
        // A negative period (never set by the options page) waits for a stop only.
        // A pass asked for at once is due as soon as the wait begins.
        clock_->WaitBetweenPasses(stopEvent_.Get(), periodChanged_.Get(),
                                  [this] { return passRequested_.load() ? 0 : receiver_->RefreshPeriod(); });
    }
}
