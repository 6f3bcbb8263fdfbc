#include "feeds/FeedOperations.h"
#include "feeds/FeedWorker.h"

namespace {

// Until the real steps are wired in, every feed yields nothing.
class StandardOperations final : public FeedOperations {
public:
    std::optional<FeedBody> DownloadFeed(FeedWorker&, const std::u16string&) override { return std::nullopt; }
    std::u16string DecodeFeedText(const FeedBody&) override { return {}; }
    void ExtractItems(FeedWorker&, const std::u16string&, std::vector<FeedMessage>&) override {}
    void CloseTransfer(void*) override {}
};

}  // namespace

std::shared_ptr<FeedOperations> StandardFeedOperations() {
    static const std::shared_ptr<FeedOperations> operations = std::make_shared<StandardOperations>();
    return operations;
}
