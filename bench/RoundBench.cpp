// What the ticker's rounds cost. A pass of 20 feeds of 200 items each goes
// into the store and one message is taken, newest first across feeds (each
// story once, at most three of a feed in a row) against feed by feed in
// list order, interleaved in the same run; the figure is the ratio of the
// medians. The pass's own messages are made anew for every replacement, as
// the worker makes them; the arrangement alone is told beside it. Then the
// date reader per item over the forms feeds write, against the reader of
// HTTP dates on the RFC 1123 forms both read.
#include "feeds/formats/FeedDate.h"
#include "feeds/rules/HttpDate.h"
#include "feeds/store/MessageStore.h"
#include "bench/BenchClock.h"
#include "bench/Median.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Feeds = 20, ItemsPerFeed = 200, Rounds = 7, Repeats = 20;
constexpr int64_t Start = 1700000000000;

std::u16string Digits(int value) {
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

// One pass as the worker builds it: every message's texts newly made. Feeds
// publish at different rates, so that their dates interleave; every tenth
// story is carried by two feeds.
std::vector<FeedMessage> Pass() {
    std::vector<FeedMessage> pass;
    pass.reserve(Feeds * ItemsPerFeed);
    for (int f = 0; f < Feeds; ++f) {
        const std::u16string feed = u"https://news" + Digits(f) + u".example/";
        for (int i = 0; i < ItemsPerFeed; ++i) {
            const int story = (i % 10 == 0 && f > 0) ? (f - 1) * ItemsPerFeed + i : f * ItemsPerFeed + i;
            FeedMessage message;
            message.Link = SharedText(u"https://stories.example/" + Digits(story));
            message.Text = SharedText(u"A description of typical length for story " + Digits(story) +
                                      u", with a few sentences about what happened and where it happened.");
            message.Headline = SharedText(u"Headline of story " + Digits(story));
            message.Source = SharedText(u"News " + Digits(f));
            message.Identity = SharedText(feed + u"guid/" + Digits(i));
            message.Date = Start - int64_t(i) * (60000 * (f + 1));
            message.Feed = static_cast<uint32_t>(f);
            pass.push_back(std::move(message));
        }
    }
    return pass;
}

// One replacement of the store and one message taken, pass included.
double ReplaceAndTake(MessageStore& store) {
    const double start = Now();
    std::vector<FeedStatus> statuses;
    store.ReplaceMessages(Pass(), statuses);
    const MessageStore::Taken taken = store.Take(Start);
    const double spent = Now() - start;
    if (taken.message.Text.Empty()) std::printf("round_bench: no message taken\n");
    return spent;
}

double Arrange(const std::vector<FeedMessage>& pass, const RoundRules& rules) {
    const double start = Now();
    const std::vector<uint32_t> order = ArrangeRound(pass, rules);
    const double spent = Now() - start;
    if (order.empty()) std::printf("round_bench: empty round\n");
    return spent;
}

}  // namespace

int main() {
    MessageStore feedByFeed, newestFirst;
    RoundRules newest;
    newest.newestFirst = true;
    newestFirst.SetRules(newest);
    const std::vector<FeedMessage> pass = Pass();
    std::vector<double> plain, sorted, arrangePlain, arrangeSorted;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < Repeats; ++i) {
            plain.push_back(ReplaceAndTake(feedByFeed));
            sorted.push_back(ReplaceAndTake(newestFirst));
            arrangePlain.push_back(Arrange(pass, RoundRules()));
            arrangeSorted.push_back(Arrange(pass, newest));
        }
    }
    const double ours = Median(sorted), base = Median(plain);
    std::printf("round_newest_first_replace_and_take: %.0f us\n", ours * 1e6);
    std::printf("round_feed_by_feed_replace_and_take: %.0f us\n", base * 1e6);
    std::printf("round_newest_first_over_feed_by_feed: %.2f ratio\n", ours / base);
    std::printf("round_newest_first_target_1_5: %s\n", ours / base <= 1.5 ? "met" : "missed");
    std::printf("round_arrange_newest_first: %.0f us\n", Median(arrangeSorted) * 1e6);
    std::printf("round_arrange_feed_by_feed: %.0f us\n", Median(arrangePlain) * 1e6);

    // The date reader, per item, over the forms of the test table's kind.
    const std::u16string forms[] = {
        u"Sat, 07 Sep 2002 00:00:01 GMT", u"Tue, 10 Jun 2003 04:00:00 +0200", u"Mon, 2 Jun 2008 8:00:00 EST",
        u"07 Sep 02 09:42 GMT",           u"2003-12-13T18:30:02Z",            u"2003-12-13T18:30:02.25+01:00",
        u"Saturday, 07 September 2002 00:00:01 GMT", u"not a date at all",
    };
    const std::string http[] = {"Sat, 07 Sep 2002 00:00:01 GMT", "Sun, 06 Nov 1994 08:49:37 GMT",
                                "Tue, 15 Nov 1994 12:45:26 GMT", "Thu, 01 Jan 2004 19:48:21 GMT"};
    const std::u16string wideHttp[] = {u"Sat, 07 Sep 2002 00:00:01 GMT", u"Sun, 06 Nov 1994 08:49:37 GMT",
                                       u"Tue, 15 Nov 1994 12:45:26 GMT", u"Thu, 01 Jan 2004 19:48:21 GMT"};
    constexpr int Items = 200000;
    int64_t sum = 0;
    std::vector<double> feedDates, ours1123, theirs1123;
    for (int round = 0; round < Rounds; ++round) {
        double start = Now();
        for (int i = 0; i < Items; ++i) sum += ReadFeedDate(forms[i % std::size(forms)]).value_or(0);
        feedDates.push_back((Now() - start) / Items);
        start = Now();
        for (int i = 0; i < Items; ++i) sum += ReadFeedDate(wideHttp[i % std::size(wideHttp)]).value_or(0);
        ours1123.push_back((Now() - start) / Items);
        start = Now();
        for (int i = 0; i < Items; ++i) sum += ParseHttpDate(http[i % std::size(http)]).value_or(0);
        theirs1123.push_back((Now() - start) / Items);
    }
    std::printf("date_reader_per_item: %.0f ns\n", Median(feedDates) * 1e9);
    std::printf("date_reader_rfc1123_over_http_date: %.2f ratio\n", Median(ours1123) / Median(theirs1123));
    if (sum == 42) std::printf("\n");
    return 0;
}
