// The rounds of the store: feed by feed as the pass gave them, or newest
// first across feeds with the run limit, each story once, a new item soon,
// and what is too old left out.
#include "feeds/store/MessageStore.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>

namespace {

constexpr int64_t Hour = 3600000;
constexpr int64_t Noon = 1700000000000;  // some day in 2023

FeedMessage Item(uint32_t feed, const std::u16string& name, int64_t date, std::u16string link = {}) {
    FeedMessage message;
    message.Text = SharedText(name);
    message.Link = SharedText(link.empty() ? u"http://" + name : link);
    message.Date = date;
    message.Feed = feed;
    return message;
}

void Replace(MessageStore& store, std::vector<FeedMessage> messages) {
    std::vector<FeedStatus> statuses;
    store.ReplaceMessages(std::move(messages), statuses);
}

std::u16string Digits(int value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

std::vector<std::u16string> Round(MessageStore& store, size_t count, int64_t now = NoDate) {
    std::vector<std::u16string> texts;
    for (size_t i = 0; i < count; ++i) texts.emplace_back(store.Take(now).message.Text.View());
    return texts;
}

std::string Narrow(const std::vector<std::u16string>& texts) {
    std::string out;
    for (const std::u16string& text : texts) out += std::string(text.begin(), text.end()) + " ";
    return out;
}

RoundRules NewestFirst(uint32_t run = 3) {
    RoundRules rules;
    rules.newestFirst = true;
    rules.runPerFeed = run;
    return rules;
}

}  // namespace

TEST(RoundOrder, NewestFirstInterleavesFeedsKeepsTheRunLimitAndPutsUndatedLast) {
    // Feed 0 is the newest throughout; feed 2 has an undated item.
    std::vector<FeedMessage> pass = {
        Item(0, u"a1", Noon - 1 * Hour), Item(0, u"a2", Noon - 2 * Hour), Item(0, u"a3", Noon - 3 * Hour),
        Item(0, u"a4", Noon - 4 * Hour), Item(0, u"a5", Noon - 5 * Hour), Item(1, u"b1", Noon - 10 * Hour),
        Item(1, u"b2", Noon - 3 * Hour - 1), Item(2, u"c0", NoDate), Item(2, u"c1", Noon - 2 * Hour - 1),
    };
    const std::vector<uint32_t> order = ArrangeRound(pass, NewestFirst());
    std::vector<std::u16string> texts;
    for (uint32_t i : order) texts.emplace_back(pass[i].Text.View());
    EXPECT_EQ(Narrow(texts), "a1 a2 c1 a3 b2 a4 a5 b1 c0 ");
    // A run limit of 1 alternates while there is another feed, then the last one runs on.
    texts.clear();
    for (uint32_t i : ArrangeRound(pass, NewestFirst(1))) texts.emplace_back(pass[i].Text.View());
    EXPECT_EQ(Narrow(texts), "a1 c1 a2 b2 a3 b1 a4 c0 a5 ");
}

// Three feeds, one of 700 items, dated so that they interleave.
TEST(RoundOrder, ABigFeedDoesNotHoldTheStripAndAStoryIsToldOnce) {
    std::vector<FeedMessage> pass;
    for (int i = 0; i < 700; ++i) pass.push_back(Item(0, u"p" + Digits(i), Noon - i * Hour / 10));
    for (int i = 0; i < 5; ++i) pass.push_back(Item(1, u"n" + Digits(i), Noon - i * Hour));
    // The same story in feeds 1 and 2: by link, and by identity with another link.
    pass.push_back(Item(2, u"same-link", Noon - Hour / 2, u"http://n0"));
    FeedMessage byId = Item(2, u"same-id", Noon - Hour / 3);
    byId.Identity = SharedText(u"urn:story");
    pass.push_back(byId);
    FeedMessage first = Item(1, u"first-id", Noon - Hour / 4);
    first.Identity = SharedText(u"urn:story");
    pass.push_back(first);
    const std::vector<uint32_t> order = ArrangeRound(pass, NewestFirst());
    EXPECT_EQ(order.size(), 700u + 5 + 1);
    uint32_t run = 0, last = UINT32_MAX, smallFeedsSeen = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const FeedMessage& m = pass[order[k]];
        EXPECT_NE(m.Text.View(), u"same-link");
        EXPECT_NE(m.Text.View(), u"same-id");
        run = m.Feed == last ? run + 1 : 1;
        last = m.Feed;
        if (m.Feed != 0) ++smallFeedsSeen;
        // While a small feed still has news, the big one runs at most 3 in a row.
        if (smallFeedsSeen < 6) EXPECT_LE(run, 3u) << k;
    }
    // The six stories of the small feeds came early, each after at most three of the big feed.
    size_t lastSmall = 0;
    for (size_t k = 0; k < order.size(); ++k)
        if (pass[order[k]].Feed != 0) lastSmall = k;
    EXPECT_EQ(smallFeedsSeen, 6u);
    EXPECT_LT(lastSmall, 24u);
}

TEST(RoundOrder, ANewItemOfASmallFeedComesWithinTheRunLimit) {
    MessageStore store;
    store.SetRules(NewestFirst());
    std::vector<FeedMessage> pass;
    for (int i = 0; i < 700; ++i) pass.push_back(Item(0, u"p" + Digits(i), Noon - i * Hour));
    pass.push_back(Item(1, u"small-old", Noon - 1000 * Hour));
    Replace(store, pass);
    const std::vector<std::u16string> early = Round(store, 10);
    EXPECT_EQ(early.front(), u"p0");
    // The next pass brings a new item to the small feed.
    pass.push_back(Item(1, u"small-new", Noon + Hour));
    Replace(store, pass);
    const std::vector<std::u16string> next = Round(store, 3);
    EXPECT_NE(std::find(next.begin(), next.end(), u"small-new"), next.end()) << Narrow(next);
    // What the round told already does not come again before the round ends.
    for (const std::u16string& text : next) EXPECT_EQ(std::find(early.begin(), early.end(), text), early.end());
    const std::vector<std::u16string> rest = Round(store, 700 + 2 - 10 - 3);
    EXPECT_TRUE(store.Take(NoDate).message.Text == std::u16string_view(u"small-new")) << "a new round begins with the newest";
    for (const std::u16string& text : rest) EXPECT_EQ(std::find(early.begin(), early.end(), text), early.end());
}

TEST(RoundOrder, FeedByFeedIsThePassOrderAndTitleOnlyItemsWaitForHeadlines) {
    MessageStore store;
    std::vector<FeedMessage> pass = {Item(1, u"x", Noon), Item(0, u"y", Noon + Hour), Item(0, u"t", Noon)};
    pass[2].TitleOnly = true;
    Replace(store, pass);
    EXPECT_EQ(Narrow(Round(store, 3)), "x y x ");
    RoundRules headlines;
    headlines.titleOnlyShown = true;
    store.SetRules(headlines);
    EXPECT_EQ(store.Size(), 3u);
    EXPECT_EQ(Narrow(Round(store, 3)), "y t x ");
}

TEST(RoundOrder, OlderThanTheLimitIsNotShownAndTheRoundEndIsTold) {
    MessageStore store;
    RoundRules rules;
    rules.maxAgeDays = 2;
    store.SetRules(rules);
    Replace(store, {Item(0, u"old", Noon - 72 * Hour), Item(0, u"fresh", Noon - 47 * Hour), Item(0, u"undated", NoDate)});
    const MessageStore::Taken fresh = store.Take(Noon);
    EXPECT_EQ(fresh.message.Text.View(), u"fresh");
    EXPECT_FALSE(fresh.endsRound);
    const MessageStore::Taken undated = store.Take(Noon);
    EXPECT_EQ(undated.message.Text.View(), u"undated");
    EXPECT_TRUE(undated.endsRound);
    // Without a time to measure against, nothing is too old.
    EXPECT_EQ(store.Take(NoDate).message.Text.View(), u"old");
    // When everything is too old, the strip says so.
    Replace(store, {Item(0, u"old", Noon - 72 * Hour)});
    const MessageStore::Taken none = store.Take(Noon);
    EXPECT_EQ(none.message.Text.View(), u"No news of the last 2 days");
    EXPECT_TRUE(none.message.Placeholder);
}
