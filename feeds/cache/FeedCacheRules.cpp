#include "feeds/cache/FeedCacheRules.h"
#include "feeds/cache/FeedCacheCodec.h"
#include <algorithm>
#include <map>

namespace {

int64_t Learnt(const RememberedFeed& feed, int64_t now) { return std::min(feed.learnt, now); }

bool Fresh(const RememberedFeed& feed, int64_t now) {
    return Learnt(feed, now) >= now - FeedCacheLongestAgeMilliseconds && MayRemember(feed.url);
}

// A time no clock gives (before 1970, after the year 9999) is no time at all.
int64_t Plausible(int64_t time) {
    constexpr int64_t LastMillisecondOf9999 = int64_t(253402300799999);
    return time >= 0 && time <= LastMillisecondOf9999 ? time : 0;
}

}  // namespace

std::vector<RememberedFeed> StillRemembered(std::vector<RememberedFeed> feeds, int64_t now) {
    for (RememberedFeed& feed : feeds)
        for (int64_t* time : {&feed.keptAt, &feed.notBefore, &feed.tried, &feed.learnt, &feed.outcome.untilUtcMilliseconds})
            *time = Plausible(*time);
    std::erase_if(feeds, [&](const RememberedFeed& feed) { return !Fresh(feed, now); });
    // A file of another writer may name a URL twice: the later holds.
    return MergeRemembered({}, std::move(feeds), now);
}

std::vector<RememberedFeed> MergeRemembered(std::vector<RememberedFeed> held, std::vector<RememberedFeed> learnt,
                                            int64_t now) {
    std::map<std::u16string, RememberedFeed> byUrl;
    for (std::vector<RememberedFeed>* side : {&held, &learnt}) {
        // What the reader learnt wins a tie over what the file held.
        const bool ours = side == &learnt;
        for (RememberedFeed& feed : *side) {
            if (!Fresh(feed, now)) continue;
            auto [at, added] = byUrl.try_emplace(feed.url, feed);
            if (added) continue;
            const int64_t theirs = Learnt(at->second, now), mine = Learnt(feed, now);
            if (mine > theirs || (ours && mine == theirs)) at->second = std::move(feed);
        }
    }
    std::vector<RememberedFeed> merged;
    merged.reserve(byUrl.size());
    for (auto& entry : byUrl) merged.push_back(std::move(entry.second));
    std::stable_sort(merged.begin(), merged.end(), [&](const RememberedFeed& a, const RememberedFeed& b) {
        return Learnt(a, now) > Learnt(b, now);
    });
    // The most recent first, each whole, as far as the file's bound allows.
    std::vector<RememberedFeed> kept;
    size_t bytes = FeedCacheFrameBytes;
    for (RememberedFeed& feed : merged) {
        if (kept.size() == FeedCacheMostFeeds) break;
        const size_t size = EncodedFeedBytes(feed);
        if (size > FeedCacheMostBytes - bytes) continue;
        bytes += size;
        kept.push_back(std::move(feed));
    }
    return kept;
}
