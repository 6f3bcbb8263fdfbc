#include "feeds/store/RoundOrder.h"
#include <algorithm>

bool RoundProgress::Told(const FeedMessage& message) const {
    return (!message.Link.Empty() && stories.contains(message.Link.View())) ||
           (!message.Identity.Empty() && stories.contains(message.Identity.View()));
}

void RoundProgress::Taken(const FeedMessage& message) {
    if (message.Feed == lastFeed) {
        ++run;
    } else {
        lastFeed = message.Feed;
        run = 1;
    }
    if (!message.Link.Empty()) stories.insert(message.Link.View());
    if (!message.Identity.Empty()) stories.insert(message.Identity.View());
}

namespace {

// Newer first; a message without a date after every dated one, in pass order.
bool Before(const std::vector<FeedMessage>& messages, uint32_t a, uint32_t b) {
    const int64_t da = messages[a].Date, db = messages[b].Date;
    if (da != db) return da > db;  // NoDate is the least of all
    return a < b;
}

}  // namespace

std::vector<uint32_t> ArrangeRound(const std::vector<FeedMessage>& messages, const RoundRules& rules,
                                   const RoundProgress& progress) {
    std::vector<uint32_t> order;
    order.reserve(messages.size());
    if (!rules.newestFirst) {
        for (uint32_t i = 0; i < messages.size(); ++i)
            if (Shown(messages[i], rules.titleOnlyShown)) order.push_back(i);
        return order;
    }
    // Each feed's messages, newest first, then taken from the newest head.
    std::vector<std::vector<uint32_t>> feeds;
    for (uint32_t i = 0; i < messages.size(); ++i) {
        const FeedMessage& message = messages[i];
        if (!Shown(message, rules.titleOnlyShown)) continue;
        if (message.Feed >= feeds.size()) feeds.resize(size_t(message.Feed) + 1);
        feeds[message.Feed].push_back(i);
    }
    std::vector<size_t> heads(feeds.size(), 0);
    for (std::vector<uint32_t>& feed : feeds)
        std::sort(feed.begin(), feed.end(), [&](uint32_t a, uint32_t b) { return Before(messages, a, b); });
    RoundProgress round;
    round.lastFeed = progress.lastFeed;
    round.run = progress.run;
    const uint32_t limit = std::max<uint32_t>(rules.runPerFeed, 1);
    const bool before = !progress.stories.empty();
    for (;;) {
        // The newest head of all, and the newest of the feeds other than the one that ran its limit.
        size_t best = SIZE_MAX, other = SIZE_MAX;
        for (size_t f = 0; f < feeds.size(); ++f) {
            if (heads[f] == feeds[f].size()) continue;
            const uint32_t head = feeds[f][heads[f]];
            if (best == SIZE_MAX || Before(messages, head, feeds[best][heads[best]])) best = f;
            if (f != round.lastFeed && (other == SIZE_MAX || Before(messages, head, feeds[other][heads[other]])))
                other = f;
        }
        if (best == SIZE_MAX) break;
        const size_t pick = best == round.lastFeed && round.run >= limit && other != SIZE_MAX ? other : best;
        const uint32_t index = feeds[pick][heads[pick]++];
        const FeedMessage& message = messages[index];
        if ((before && progress.Told(message)) || round.Told(message)) continue;
        order.push_back(index);
        round.Taken(message);
    }
    return order;
}
