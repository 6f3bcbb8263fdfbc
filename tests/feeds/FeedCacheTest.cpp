// The feed cache file's bytes and its rules, without the platform: what a
// file holds comes back exactly, a file that does not read gives nothing and
// says why, and merging keeps the later of each URL within the bounds.
#include "feeds/cache/FeedCacheCodec.h"
#include "feeds/cache/FeedCacheRules.h"
#include "feeds/rules/FeedLedger.h"
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int64_t Second = 1000, Day = 86400 * Second;
// 2027-01-03 12:00:00 UTC.
constexpr int64_t Now = 1798891200 * Second;

FeedMessage Message(std::u16string text) {
    FeedMessage message{SharedText(u"http://example.com/" + text), SharedText(text)};
    message.Headline = SharedText(u"Headline " + text);
    message.Source = SharedText(u"Example \u00e9\U0001F600");
    message.Identity = SharedText(u"id-" + text);
    message.Date = Now - Day;
    return message;
}

RememberedFeed Feed(std::u16string url, int64_t learnt, std::vector<std::u16string> texts = {u"one", u"two"}) {
    RememberedFeed feed;
    feed.url = std::move(url);
    feed.validators = {"\"v1\"", "Sun, 03 Jan 2027 11:00:00 GMT"};
    for (std::u16string& text : texts) feed.kept.push_back(Message(std::move(text)));
    feed.keptAt = learnt - Second;
    feed.notBefore = learnt + 600 * Second;
    feed.outcome = FeedOutcome::Of(FeedOutcomeKind::Read);
    feed.outcome.format = u"RSS 2.0";
    feed.outcome.encoding = u"windows-1251";
    feed.tried = learnt - Second;
    feed.learnt = learnt;
    return feed;
}

std::vector<std::u16string> Urls(const std::vector<RememberedFeed>& feeds) {
    std::vector<std::u16string> urls;
    for (const RememberedFeed& feed : feeds) urls.push_back(feed.url);
    return urls;
}

}  // namespace

TEST(FeedCacheCodec, WhatIsWrittenReadsBackExactly) {
    std::vector<RememberedFeed> feeds{Feed(u"http://a.example/feed", Now), Feed(u"http://b.example/rss?x=1", Now - Day, {}),
                                      RememberedFeed{}};
    feeds[1].kept.push_back(Message(u"title only"));
    feeds[1].kept.back().TitleOnly = true;
    feeds[1].kept.back().TextIsDescription = false;
    feeds[1].kept.back().Date = NoDate;
    feeds[2].url = u"http://c.example/";
    feeds[2].outcome = FeedOutcome::Malformed(3, 7);
    const std::string bytes = EncodeFeedCache(feeds);
    const FeedCacheContents read = DecodeFeedCache(bytes);
    EXPECT_EQ(read.fault, FeedCacheFault::None);
    EXPECT_EQ(read.feeds, feeds);
    EXPECT_EQ(DecodeFeedCache(EncodeFeedCache({})).fault, FeedCacheFault::None);
    size_t sum = FeedCacheFrameBytes;
    for (const RememberedFeed& feed : feeds) sum += EncodedFeedBytes(feed);
    EXPECT_EQ(bytes.size(), sum);
}

TEST(FeedCacheCodec, AFileThatDoesNotReadGivesNothingAndSaysWhy) {
    const std::string good = EncodeFeedCache({Feed(u"http://a.example/feed", Now), Feed(u"http://b.example/", Now)});
    const auto flipped = [&](size_t at) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
        return bytes;
    };
    std::string newer = good;
    newer[8] = 2;
    std::string older = good;
    older[8] = 0;
    std::string manyFeeds = good;
    manyFeeds[12] = manyFeeds[13] = manyFeeds[14] = '\x7f';
    std::string fewerFeeds = good;
    fewerFeeds[12] = 1;
    struct Case {
        const char* name;
        std::string bytes;
        FeedCacheFault fault;
    };
    const Case cases[] = {
        {"empty", "", FeedCacheFault::Foreign},
        {"text", "<?xml version=\"1.0\"?><feeds/>", FeedCacheFault::Foreign},
        {"half the mark", good.substr(0, 4), FeedCacheFault::Truncated},
        {"the mark alone", good.substr(0, 8), FeedCacheFault::Truncated},
        {"the header alone", good.substr(0, 16), FeedCacheFault::Truncated},
        {"cut in the first entry", good.substr(0, 40), FeedCacheFault::Truncated},
        {"cut in the last message", good.substr(0, good.size() - 20), FeedCacheFault::Truncated},
        {"without its checksum", good.substr(0, good.size() - 8), FeedCacheFault::Truncated},
        {"a later version", newer, FeedCacheFault::Newer},
        {"version 0", older, FeedCacheFault::Foreign},
        {"a bit flipped in a text", flipped(good.size() / 2), FeedCacheFault::Corrupt},
        {"a bit flipped in the checksum", flipped(good.size() - 1), FeedCacheFault::Corrupt},
        {"more feeds than any file holds", manyFeeds, FeedCacheFault::Corrupt},
        {"fewer feeds than it holds", fewerFeeds, FeedCacheFault::Corrupt},
        {"bytes after the checksum", good + "x", FeedCacheFault::Corrupt},
        {"larger than any file written", std::string(FeedCacheMostBytes + 1, 'T'), FeedCacheFault::Oversized},
    };
    for (const Case& row : cases) {
        const FeedCacheContents read = DecodeFeedCache(row.bytes);
        EXPECT_EQ(read.fault, row.fault) << row.name << ": " << FeedCacheFaultText(read.fault);
        EXPECT_TRUE(read.feeds.empty()) << row.name;
    }
    // Every shorter file fails, none crashes.
    for (size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(DecodeFeedCache(good.substr(0, size)).fault, FeedCacheFault::None) << size;
}

TEST(FeedCacheRules, MergeKeepsTheLaterOfEachUrlAndEveryOtherEntry) {
    const std::vector<RememberedFeed> held{Feed(u"http://shared/", Now - 10 * Second, {u"old"}),
                                           Feed(u"http://theirs/", Now - Day), Feed(u"http://newer-there/", Now, {u"there"})};
    const std::vector<RememberedFeed> learnt{Feed(u"http://shared/", Now - 5 * Second, {u"new"}),
                                             Feed(u"http://mine/", Now - 2 * Day),
                                             Feed(u"http://newer-there/", Now - Second, {u"here"})};
    const std::vector<RememberedFeed> merged = MergeRemembered(held, learnt, Now);
    // Learnt most recently first.
    EXPECT_EQ(Urls(merged), (std::vector<std::u16string>{u"http://newer-there/", u"http://shared/", u"http://theirs/",
                                                          u"http://mine/"}));
    EXPECT_EQ(merged[0].kept[0].Text.View(), u"there");
    EXPECT_EQ(merged[1].kept[0].Text.View(), u"new");
    // A tie goes to what the reader learnt.
    EXPECT_EQ(MergeRemembered({Feed(u"http://t/", Now, {u"file"})}, {Feed(u"http://t/", Now, {u"ours"})}, Now)[0]
                  .kept[0]
                  .Text.View(),
              u"ours");
}

TEST(FeedCacheRules, AgeCredentialsAndAClockSetBackBoundWhatIsKept) {
    const std::vector<RememberedFeed> held{
        Feed(u"http://month-old/", Now - FeedCacheLongestAgeMilliseconds - 1),
        Feed(u"http://just-in-time/", Now - FeedCacheLongestAgeMilliseconds),
        Feed(u"http://user:secret@private/", Now),
        Feed(u"", Now),
        // Learnt "next week" before the clock was set back: it counts as now, so what is learnt now replaces it.
        Feed(u"http://future/", Now + 7 * Day, {u"from the future"}),
    };
    const auto still = StillRemembered(held, Now);
    EXPECT_EQ(Urls(still), (std::vector<std::u16string>{u"http://future/", u"http://just-in-time/"}));
    const auto merged = MergeRemembered(held, {Feed(u"http://future/", Now, {u"today"})}, Now);
    ASSERT_FALSE(merged.empty());
    EXPECT_EQ(merged[0].url, u"http://future/");
    EXPECT_EQ(merged[0].kept[0].Text.View(), u"today");
    // Times no clock gives, from a damaged or hostile file, count as none.
    RememberedFeed odd = Feed(u"http://odd/", Now);
    odd.notBefore = INT64_MIN;
    odd.keptAt = INT64_MAX;
    odd.outcome.untilUtcMilliseconds = -1;
    const auto plausible = StillRemembered({odd}, Now);
    ASSERT_EQ(plausible.size(), 1u);
    EXPECT_EQ(plausible[0].notBefore, 0);
    EXPECT_EQ(plausible[0].keptAt, 0);
    EXPECT_EQ(plausible[0].outcome.untilUtcMilliseconds, 0);
    EXPECT_EQ(plausible[0].learnt, Now);
    // A file of another writer naming a URL twice gives it once, the later.
    const auto once = StillRemembered({Feed(u"http://twice/", Now - Second, {u"a"}), Feed(u"http://twice/", Now, {u"b"})}, Now);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].kept[0].Text.View(), u"b");
}

TEST(FeedCacheRules, TheFileStaysWithinItsBoundKeepingTheMostRecentEntriesWhole) {
    // Entries of about a megabyte each: only the most recent that fit stay.
    std::vector<RememberedFeed> learnt;
    for (int i = 0; i < 12; ++i) {
        RememberedFeed feed = Feed(u"http://big/" + std::u16string(1, char16_t(u'a' + i)), Now - i * Second, {});
        feed.kept.push_back(Message(u"big"));
        feed.kept.back().Text = SharedText(std::u16string(512 * 1024, u'x'));
        learnt.push_back(std::move(feed));
    }
    RememberedFeed huge = Feed(u"http://huge/", Now, {});
    huge.kept.push_back(Message(u"huge"));
    huge.kept.back().Text = SharedText(std::u16string(FeedCacheMostBytes / 2 + 1, u'y'));
    learnt.push_back(huge);
    const auto merged = MergeRemembered({}, learnt, Now);
    const std::string bytes = EncodeFeedCache(merged);
    EXPECT_LE(bytes.size(), FeedCacheMostBytes);
    EXPECT_EQ(DecodeFeedCache(bytes).fault, FeedCacheFault::None);
    // The entry too large for the file is left out whole; the others by age.
    ASSERT_EQ(merged.size(), 7u);
    EXPECT_EQ(merged[0].url, u"http://big/a");
    EXPECT_EQ(merged[6].url, u"http://big/g");
    for (const RememberedFeed& feed : merged) EXPECT_EQ(feed.kept.size(), 1u);
}

TEST(FeedCacheRules, TheLedgerGivesWhatItLearntAndTakesWhatIsLaterThanItsOwn) {
    FeedLedger ledger;
    const std::u16string a = u"http://a/", secret = u"http://u:p@b/";
    ledger.BeginPass({a, secret});
    for (const std::u16string& url : {a, secret}) {
        FeedFetched fetched;
        fetched.asked = Now;
        fetched.answer.status = 200;
        fetched.answer.validators = {"\"e\"", ""};
        fetched.reading = FeedReading();
        fetched.messages = {Message(u"read")};
        ledger.Settle(url, std::move(fetched), Now);
    }
    const auto unkept = ledger.Unkept();
    ASSERT_EQ(Urls(unkept), std::vector<std::u16string>{a});  // never the address with credentials
    EXPECT_EQ(unkept[0].validators.etag, "\"e\"");
    EXPECT_EQ(unkept[0].keptAt, Now);
    EXPECT_EQ(unkept[0].learnt, Now);
    EXPECT_EQ(unkept[0].outcome.kind, FeedOutcomeKind::Read);
    ledger.Kept(unkept);
    EXPECT_TRUE(ledger.Unkept().empty());

    // An older memory changes nothing; a later one is taken and asked with.
    ledger.Remember({Feed(a, Now - Second, {u"older"})});
    EXPECT_EQ(ledger.Recall(a)->kept[0].Text.View(), u"read");
    ledger.Remember({Feed(a, Now + Second, {u"later"}), Feed(secret, Now + Second)});
    EXPECT_EQ(ledger.Recall(a)->kept[0].Text.View(), u"later");
    EXPECT_TRUE(ledger.Unkept().empty());  // what came from the cache is there already
    ledger.BeginPass({a});
    const FeedAsk ask = ledger.Ask(a, Now + Second + 600 * Second);
    EXPECT_TRUE(ask.due);
    EXPECT_EQ(ask.validators.etag, "\"v1\"");
    // A remembered wait is obeyed across the start.
    FeedLedger fresh;
    fresh.Remember({Feed(a, Now)});
    fresh.BeginPass({a});
    const FeedAsk held = fresh.Ask(a, Now + Second);
    EXPECT_FALSE(held.due);
    EXPECT_EQ(held.held.messages.size(), 2u);
    EXPECT_FALSE(fresh.Recall(u"http://unknown/"));
}
