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

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList) {
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        const size_t before = passList.size();
        try {
            std::optional<FeedBody> body = operations_->DownloadFeed(*this, feedUrlList_[i]);
            if (!body) continue;
            std::u16string text;
            // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
            if (!Blocking([&] {
                    text = operations_->DecodeFeedText(*body);
                    body.reset();
                }))
                break;
            operations_->ExtractItems(*this, document, text, passList);
        } catch (const std::bad_alloc&) {
            // A feed too large for memory contributes nothing, not even the
            // messages it had added; the pass goes on with the next one.
            passList.erase(passList.begin() + static_cast<std::ptrdiff_t>(before), passList.end());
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
        const int32_t period = receiver_->RefreshPeriod();
        // A negative period (never set by the options page) waits for a stop only.
        WaitForSingleObject(stopEvent_.Get(), period < 0 ? INFINITE : static_cast<DWORD>(period));
    }
}
