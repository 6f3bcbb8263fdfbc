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

std::optional<FeedReading> FeedWorker::ReadAddress(IXMLDOMDocument* document, const std::u16string& url,
                                                   const DownloadSpent& spent, unsigned& redirects,
                                                   std::vector<FeedMessage>& passList) {
    std::optional<FeedBody> body = operations_->DownloadFeed(*this, url, spent);
    if (!body) return std::nullopt;
    redirects = body->Redirects();
    // Links resolve against the address that answered; a canned body has none but its own.
    const std::u16string answered = body->Url().empty() ? url : body->Url();
    std::u16string text;
    // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
    if (!Blocking([&] {
            text = operations_->DecodeFeedText(*body);
            body.reset();
        }))
        return std::nullopt;
    return operations_->ExtractItems(*this, document, text, answered, passList);
}

std::optional<FeedReading> FeedWorker::FetchFeed(IXMLDOMDocument* document, const std::u16string& url,
                                                 std::vector<FeedMessage>& passList) {
    const ULONGLONG start = GetTickCount64();
    unsigned redirects = 0;
    std::optional<FeedReading> page = ReadAddress(document, url, DownloadSpent{}, redirects, passList);
    if (!page || page->format != FeedFormat::HtmlPage || page->feedLink.empty() || StopRequested()) return page;
    const ULONGLONG elapsed = GetTickCount64() - start;
    const DownloadSpent spent{true, static_cast<uint32_t>(elapsed < UINT32_MAX ? elapsed : UINT32_MAX), redirects};
    unsigned ignored = 0;
    std::optional<FeedReading> feed = ReadAddress(document, page->feedLink, spent, ignored, passList);
    if (feed) feed->discoveredFeed = page->feedLink;
    return feed;
}

void FeedWorker::FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList) {
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        const size_t before = passList.size();
        try {
            FetchFeed(document, feedUrlList_[i], passList);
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
