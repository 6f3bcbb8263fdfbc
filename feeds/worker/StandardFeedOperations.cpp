#include "feeds/reading/ExtractItems.h"
#include "feeds/transfer/FeedSession.h"
#include "feeds/worker/DownloadFeed.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/worker/WorkerControl.h"
#include "text/FeedTextDecoder.h"

namespace {

// The real steps: WinINet (one session for every transfer of these
// operations), the decoder, MSXML and the cleaner.
class StandardOperations final : public FeedOperations {
public:
    explicit StandardOperations(const DownloadLimits& limits) : limits_(limits) {}

    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        return DownloadFeed(control, url, query.validators, Remaining(limits_, query.spent), session_);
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
        FeedReading reading;
        if (document && ReadsWithDocument(text)) {
            // Only the parse and the walk need the document; the messages are built beside the next parse.
            DocumentItems found;
            control.WithDocument([&] { found = ReadDocumentItems(control, document, text, url); });
            text = std::u16string();
            reading = AppendItemMessages(control, std::move(found), url, messages);
        } else {
            reading = ExtractItems(control, document, text, url, messages);
        }
        reading.encoding = FeedEncodingName(encoding);
        return reading;
    }
    bool TakesDocument() const override { return true; }

private:
    const DownloadLimits limits_;
    const std::shared_ptr<FeedSession> session_ = std::make_shared<FeedSession>();
};

}  // namespace

std::shared_ptr<FeedOperations> StandardFeedOperations() { return StandardFeedOperations(DownloadLimits()); }

std::shared_ptr<FeedOperations> StandardFeedOperations(const DownloadLimits& limits) {
    return std::make_shared<StandardOperations>(limits);
}
