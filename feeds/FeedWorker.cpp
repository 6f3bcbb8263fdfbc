#include "feeds/FeedWorker.h"
#include <windows.h>
#include <msxml.h>
#include <cstddef>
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

bool FeedWorker::FetchFeed(IXMLDOMDocument* document, const std::u16string& url, std::vector<FeedMessage>& messages) {
    const std::optional<FeedValidators> validators = schedule_->Due(url, clock_->Now());
    if (!validators) {
        schedule_->Skipped(url, messages);
        return true;
    }
    FeedAnswer answer = operations_->Fetch(*this, url, *validators);
    if (StopRequested()) return false;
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
    schedule_->Answered(url, verdict, std::move(answer.validators), messages);
    return true;
}

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList) {
    schedule_->BeginPass(feedUrlList_);
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        const std::u16string& url = feedUrlList_[i];
        std::vector<FeedMessage> messages;
        try {
            if (!FetchFeed(document, url, messages)) break;
            passList.insert(passList.end(), std::make_move_iterator(messages.begin()),
                            std::make_move_iterator(messages.end()));
        } catch (const std::bad_alloc&) {
            // A feed too large for memory contributes nothing, not even the
            // messages it had read; the pass goes on with the next one.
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
        // Held for the whole pass, so that a thread let go inside a parse
        // keeps the object it parses with alive.
        const ComPtr<IXMLDOMDocument> document = receiver_->XmlDocument();
        FetchPass(document.Get(), passList);
        // A pass cut short by a stop is not reported: its owner empties the
        // store anyway, or is gone.
        if (StopRequested()) break;
        receiver_->PassFinished(std::move(passList));
        // A negative period (never set by the options page) waits for a stop only.
        clock_->WaitBetweenPasses(stopEvent_.Get(), receiver_->RefreshPeriod());
    }
}
