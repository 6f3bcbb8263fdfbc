#include "feeds/reading/ExtractItems.h"
#include "feeds/worker/DownloadFeed.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/worker/WorkerControl.h"
#include "text/FeedTextDecoder.h"

namespace {

// The real steps: WinINet, the decoder, MSXML and the cleaner.
class StandardOperations final : public FeedOperations {
public:
    explicit StandardOperations(const DownloadLimits& limits) : limits_(limits) {}

    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        return DownloadFeed(control, url, query.validators, Remaining(limits_, query.spent));
    }
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        std::u16string text;
        FeedEncoding encoding;
        // Decoding sixteen megabytes takes a while; the body and the text are the worker's own.
        if (!control.Blocking([&] {
                encoding = DetectFeedEncoding(body.Data(), body.Length(), body.ContentType());
                text = DecodeFeedTextAs(body.Data(), body.Length(), encoding);
                body = FeedBody();
            }))
            return {};
        FeedReading reading = ExtractItems(control, document, text, url, messages);
        reading.encoding = FeedEncodingName(encoding);
        return reading;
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
