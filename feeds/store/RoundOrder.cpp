#include "feeds/store/RoundOrder.h"
#include <algorithm>

namespace {

uint64_t HashOf(std::u16string_view text) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char16_t unit : text) hash = (hash ^ unit) * 1099511628211ull;
    return hash;
}

}  // namespace

size_t StorySet::Slot(std::u16string_view story, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    size_t at = static_cast<size_t>(hash) & mask;
    while (!slots_[at].empty() && !(hashes_[at] == hash && slots_[at] == story)) at = (at + 1) & mask;
    return at;
}

bool StorySet::Contains(std::u16string_view story) const {
    if (story.empty() || count_ == 0) return false;
    return !slots_[Slot(story, HashOf(story))].empty();
}

void StorySet::Reserve(size_t stories) {
    size_t size = 16;
    while (size < 2 * stories) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<std::u16string_view> old;
    old.swap(slots_);
    slots_.assign(size, {});
    hashes_.assign(size, 0);
    count_ = 0;
    for (std::u16string_view story : old)
        if (!story.empty()) Insert(story);
}

bool StorySet::Insert(std::u16string_view story) {
    if (story.empty()) return true;
    if (2 * (count_ + 1) > slots_.size()) Reserve(count_ + 1 < 8 ? 8 : 2 * (count_ + 1));
    const uint64_t hash = HashOf(story);
    const size_t at = Slot(story, hash);
    if (!slots_[at].empty()) return false;
    slots_[at] = story;
    hashes_[at] = hash;
    ++count_;
    return true;
}

namespace {

// The identity, when it names the story otherwise than the link does.
bool OwnIdentity(const FeedMessage& message) {
    return !message.Identity.Empty() && message.Identity.View() != message.Link.View();
}

}  // namespace

bool RoundProgress::Told(const FeedMessage& message) const {
    return stories.Contains(message.Link.View()) || (OwnIdentity(message) && stories.Contains(message.Identity.View()));
}

void RoundProgress::Taken(const FeedMessage& message) { TakenIfNew(message); }

bool RoundProgress::TakenIfNew(const FeedMessage& message) {
    // Both names go in: a story told under one of them is told under the other too.
    const bool newLink = stories.Insert(message.Link.View());
    const bool newIdentity = !OwnIdentity(message) || stories.Insert(message.Identity.View());
    if (!newLink || !newIdentity) return false;
    if (message.Feed == lastFeed) {
        ++run;
    } else {
        lastFeed = message.Feed;
        run = 1;
    }
    return true;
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
    round.stories.Reserve(2 * messages.size());
    round.lastFeed = progress.lastFeed;
    round.run = progress.run;
    const uint32_t limit = std::max<uint32_t>(rules.runPerFeed, 1);
    const bool before = !progress.stories.Empty();
    // The head of each feed that has messages left, with its date at hand.
    struct Head {
        int64_t date;
        uint32_t index;
        uint32_t feed;
        bool Before(const Head& other) const { return date != other.date ? date > other.date : index < other.index; }
    };
    std::vector<Head> live;
    for (uint32_t f = 0; f < feeds.size(); ++f)
        if (!feeds[f].empty()) live.push_back({messages[feeds[f][0]].Date, feeds[f][0], f});
    while (!live.empty()) {
        // The newest head of all, and the newest of the feeds other than the one that ran its limit.
        size_t best = 0, other = SIZE_MAX;
        for (size_t h = 0; h < live.size(); ++h) {
            if (live[h].Before(live[best])) best = h;
            if (live[h].feed != round.lastFeed && (other == SIZE_MAX || live[h].Before(live[other]))) other = h;
        }
        const size_t pick = live[best].feed == round.lastFeed && round.run >= limit && other != SIZE_MAX ? other : best;
        Head& head = live[pick];
        const uint32_t index = head.index;
        const std::vector<uint32_t>& feed = feeds[head.feed];
        if (++heads[head.feed] < feed.size()) {
            head.index = feed[heads[head.feed]];
            head.date = messages[head.index].Date;
        } else {
            live.erase(live.begin() + static_cast<ptrdiff_t>(pick));
        }
        const FeedMessage& message = messages[index];
        if ((before && progress.Told(message)) || !round.TakenIfNew(message)) continue;
        order.push_back(index);
    }
    return order;
}
