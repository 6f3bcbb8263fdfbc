#include "feeds/DownloadFeed.h"
#include "feeds/ExtractItems.h"
#include "feeds/FeedOperations.h"
#include "feeds/FeedWorker.h"
#include "text/FeedTextDecoder.h"
#include <windows.h>
#include <wininet.h>

namespace {

// The real steps: WinINet, the decoder, MSXML and the cleaner.
class StandardOperations final : public FeedOperations {
public:
    std::optional<FeedBody> DownloadFeed(FeedWorker& worker, const std::u16string& url) override {
        return ::DownloadFeed(worker, url);
    }
    std::u16string DecodeFeedText(const FeedBody& body) override {
        return ::DecodeFeedText(body.Data(), body.Length());
    }
    void ExtractItems(FeedWorker& worker, const std::u16string& text, std::vector<FeedMessage>& passList) override {
        ::ExtractItems(worker.XmlDocument(), text, passList);
    }
    void CloseTransfer(void* handle) override { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};

}  // namespace

std::shared_ptr<FeedOperations> StandardFeedOperations() {
    static const std::shared_ptr<FeedOperations> operations = std::make_shared<StandardOperations>();
    return operations;
}
