#pragma once
#include "feeds/store/FeedMessage.h"
#include <cstdint>
#include <string_view>
#include <vector>

// Texts that name stories, by value: views into texts that the caller keeps
// alive. Open addressing over one array, so that a round of thousands of
// stories costs no allocation per story.
class StorySet {
public:
    bool Empty() const { return count_ == 0; }
    bool Contains(std::u16string_view story) const;
    // An empty text names no story and is not kept; false when the story was there already.
    bool Insert(std::u16string_view story);
    void Reserve(size_t stories);

private:
    size_t Slot(std::u16string_view story, uint64_t hash) const;
    std::vector<std::u16string_view> slots_;  // an empty view is a free slot
    std::vector<uint64_t> hashes_;
    size_t count_ = 0;
};

// How the messages of a pass make a round of the ticker.
struct RoundRules {
    // Items with a title alone are shown (the ticker shows headlines).
    bool titleOnlyShown = false;
    // Newest first across all feeds, rather than feed by feed in list order.
    bool newestFirst = false;
    // In the newest-first order: at most this many messages of one feed in a row.
    uint32_t runPerFeed = 3;
    // Messages dated more than this many days before they are taken are
    // not shown; 0: no limit. Read when a message is taken.
    uint32_t maxAgeDays = 0;
    friend bool operator==(const RoundRules&, const RoundRules&) = default;
};

// Where a round stands: the feed of the last message taken and how many of
// its messages came in a row, and what names every story taken so far.
struct RoundProgress {
    uint32_t lastFeed = UINT32_MAX;
    uint32_t run = 0;
    // Views into the texts of messages that the caller keeps alive.
    StorySet stories;

    // A message's link or identity was taken before in the round.
    bool Told(const FeedMessage& message) const;
    void Taken(const FeedMessage& message);
    // Taken, unless it was told: false then, and the run stays as it was.
    bool TakenIfNew(const FeedMessage& message);
};

// The order of a round, as indices into the messages: feed by feed, every
// shown message in pass order; or newest first, dated messages from the
// newest, undated ones after them in pass order, no feed more than
// runPerFeed times in a row while another feed still has messages, and a
// story (by link or identity) that came earlier in the round, or in the
// progress given, left out.
std::vector<uint32_t> ArrangeRound(const std::vector<FeedMessage>& messages, const RoundRules& rules,
                                   const RoundProgress& progress = RoundProgress());
