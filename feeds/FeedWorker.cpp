#include "feeds/FeedWorker.h"
#include "feeds/FeedReader.h"
#include "platform/Notice.h"
#include <new>

FeedWorker::FeedWorker(FeedReader& reader, std::vector<std::u16string> feedUrlList,
                       std::shared_ptr<FeedOperations> operations)
    : reader_(reader), feedUrlList_(std::move(feedUrlList)), operations_(std::move(operations)) {}

IXMLDOMDocument* FeedWorker::XmlDocument() const { return reader_.XmlDocument(); }

void FeedWorker::RequestStop(bool abortTransfer) {
    stopRequested_.store(true);
    if (abortTransfer) {
        if (void* transfer = currentTransfer_.Exchange(nullptr)) operations_->CloseTransfer(transfer);
    }
    stopEvent_.Set();
}

void FeedWorker::FetchPass(std::vector<FeedMessage>& passList) {
    for (size_t i = 0; !StopRequested() && i < feedUrlList_.size(); ++i) {
        try {
            std::optional<FeedBody> body = operations_->DownloadFeed(*this, feedUrlList_[i]);
            if (body && !StopRequested()) {
                const std::u16string text = operations_->DecodeFeedText(*body);
                operations_->ExtractItems(*this, text, passList);
            }
        } catch (const std::bad_alloc&) {
            // A feed too large for memory contributes nothing; the pass goes on.
        }
    }
}

void FeedWorker::Run() {
    while (!StopRequested()) {
        std::vector<FeedMessage> passList;
        FetchPass(passList);
        // A pass cut short by a stop stores nothing and posts nothing: its
        // owner empties the store anyway, or is gone (a worker that was let
        // go must not touch it).
        if (StopRequested()) break;
        reader_.Store().ReplaceMessages(passList);
        PostNotice(reader_.NotifyWindow(), WM_TICKER_NEXT);
        const int32_t period = reader_.RefreshPeriod.load();
        // A negative period (never set by the options page) waits for a stop only.
        stopEvent_.Wait(period < 0 ? INFINITE : static_cast<DWORD>(period));
    }
}
