// The feed cache file as a hostile or damaged disk may hand it over, under
// AddressSanitizer: no crash, no hang, and answers that hold for any input.
// A file that reads gives exactly its own bytes when written again, and what
// the rules make of it is a file that reads, and what a ledger takes of it
// it can ask with and show. Half the inputs are a good file
// with a few bytes changed, so that the structure behind the checksum is
// reached as often as the checksum itself.
#include "feeds/cache/FeedCacheCodec.h"
#include "feeds/cache/FeedCacheRules.h"
#include "feeds/rules/FeedLedger.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr int64_t Now = int64_t(1798891200) * 1000;

std::string GoodFile() {
    RememberedFeed feed;
    feed.url = u"http://example.com/feed";
    feed.validators = {"\"v\"", "Sun, 03 Jan 2027 11:00:00 GMT"};
    FeedMessage message{SharedText(u"http://example.com/1"), SharedText(u"Story")};
    message.Headline = SharedText(u"Headline");
    feed.kept = {message, message};
    feed.learnt = Now;
    return EncodeFeedCache({feed, feed});
}

// A checksum made to fit, so that damage inside the entries is read rather than refused at once.
std::string Resealed(std::string bytes) {
    if (bytes.size() < FeedCacheFrameBytes) return bytes;
    bytes.resize(bytes.size() - 8);
    const uint64_t hash = FeedCacheChecksum(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(hash >> (8 * i)));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    std::string bytes;
    if (provider.ConsumeBool()) {
        static const std::string good = GoodFile();
        bytes = good;
        const int changes = provider.ConsumeIntegralInRange(1, 8);
        for (int i = 0; i < changes && provider.remaining_bytes() > 0; ++i) {
            const size_t at = provider.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1);
            bytes[at] = static_cast<char>(provider.ConsumeIntegral<uint8_t>());
        }
        if (provider.ConsumeBool()) bytes.resize(provider.ConsumeIntegralInRange<size_t>(0, bytes.size()));
        if (provider.ConsumeBool()) bytes = Resealed(std::move(bytes));
    } else {
        bytes = provider.ConsumeRemainingBytesAsString();
    }
    const FeedCacheContents read = DecodeFeedCache(bytes);
    if (read.fault != FeedCacheFault::None) {
        Check(read.feeds.empty());
        return 0;
    }
    Check(EncodeFeedCache(read.feeds) == bytes);
    const std::vector<RememberedFeed> still = StillRemembered(read.feeds, Now);
    FeedLedger ledger;
    ledger.Remember(still);
    for (const RememberedFeed& feed : still) {
        ledger.BeginPass({feed.url});
        (void)ledger.Ask(feed.url, Now);
        if (const auto recalled = ledger.Recall(feed.url)) {
            (void)OutcomeText(FeedOutcome::RememberedFrom(recalled->keptAt), 1);
            (void)OutcomeText(recalled->outcome, 1);
        }
    }
    const auto merged = MergeRemembered(read.feeds, still, Now);
    const std::string written = EncodeFeedCache(merged);
    Check(written.size() <= FeedCacheMostBytes);
    Check(DecodeFeedCache(written).fault == FeedCacheFault::None);
    return 0;
}
