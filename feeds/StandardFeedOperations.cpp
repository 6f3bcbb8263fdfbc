/*
 * Binds the abstract feed steps to the free functions that do the work, and hands the same shared
 * instance of that binding to every caller.
 */
#include "feeds/DownloadFeed.h"
#include "feeds/ExtractItems.h"
#include "feeds/FeedOperations.h"
#include "text/FeedTextDecoder.h"

namespace {

// The real steps: WinINet, the decoder, MSXML and the cleaner.
class StandardOperations final : public FeedOperations {
public:
    std::optional<FeedBody> DownloadFeed(TransferControl& control, const std::u16string& url) override {
        // The leading :: picks the free function; without it this member would call itself without
        // end.
        return ::DownloadFeed(control, url);
    }
    std::u16string DecodeFeedText(const FeedBody& body) override {
        return ::DecodeFeedText(body.Data(), body.Length());
    }
    void ExtractItems(TransferControl&, IXMLDOMDocument* document, const std::u16string& text,
                      std::vector<FeedMessage>& passList) override {
        ::ExtractItems(document, text, passList);
    }
};

}  // namespace

std::shared_ptr<FeedOperations> StandardFeedOperations() {
    static const std::shared_ptr<FeedOperations> operations = std::make_shared<StandardOperations>();
    return operations;
}
