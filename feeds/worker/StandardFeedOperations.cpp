#include "feeds/worker/DownloadFeed.h"
#include "feeds/reading/ExtractItems.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/worker/WorkerControl.h"
#include "text/FeedTextDecoder.h"

namespace {

// The real steps: WinINet, the decoder, MSXML and the cleaner.
class StandardOperations final : public FeedOperations {
public:
    explicit StandardOperations(const DownloadLimits& limits) : limits_(limits) {}

    std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url) override {
        return ::DownloadFeed(control, url, {}, limits_).body;
    }
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedValidators& validators) override {
        return ::DownloadFeed(control, url, validators, limits_);
    }
    FeedAnswer FetchDiscovered(WorkerControl& control, const std::u16string& url, const DownloadSpent& spent) override {
        return ::DownloadFeed(control, url, {}, Remaining(limits_, spent));
    }
    std::u16string DecodeFeedText(const FeedBody& body) override {
        return ::DecodeFeedText(body.Data(), body.Length());
    }
    FeedReading ExtractItems(WorkerControl& control, IXMLDOMDocument* document, const std::u16string& text,
                             const std::u16string& feedUrl, std::vector<FeedMessage>& passList) override {
        return ::ExtractItems(control, document, text, feedUrl, passList);
    }

private:
    const DownloadLimits limits_;
};

}  // namespace

std::shared_ptr<FeedOperations> StandardFeedOperations() {
    static const std::shared_ptr<FeedOperations> operations = std::make_shared<StandardOperations>(DownloadLimits());
    return operations;
}

std::shared_ptr<FeedOperations> StandardFeedOperations(const DownloadLimits& limits) {
    return std::make_shared<StandardOperations>(limits);
}
