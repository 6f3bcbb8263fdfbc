#include "feeds/rules/PassSchedule.h"
#include <gtest/gtest.h>

namespace {

const std::vector<std::u16string> Urls = {
    u"http://a/1", u"http://A/2", u"http://b/1", u"http://c:81/", u"http://c:82/", u"http://d/", u"http://e/",
};

}  // namespace

TEST(PassSchedule, BeginsInListOrderOneAtATimePerServerUpToTheLimit) {
    PassSchedule schedule(Urls, 4);
    // a/2 waits for a/1 (host names ignore case); c:81 and c:82 are two servers.
    EXPECT_EQ(schedule.Begin(), 0u);
    EXPECT_EQ(schedule.Begin(), 2u);
    EXPECT_EQ(schedule.Begin(), 3u);
    EXPECT_EQ(schedule.Begin(), 4u);
    EXPECT_EQ(schedule.Begin(), std::nullopt);  // four at once
    schedule.End(2);
    EXPECT_EQ(schedule.Begin(), 5u);  // a/2 waits: a is still busy
    EXPECT_EQ(schedule.Begin(), std::nullopt);
    schedule.End(0);
    EXPECT_EQ(schedule.Begin(), 1u);  // the earliest waiting feed first
    EXPECT_FALSE(schedule.AllBegun());
    schedule.End(3);
    EXPECT_EQ(schedule.Begin(), 6u);
    EXPECT_TRUE(schedule.AllBegun());
    EXPECT_EQ(schedule.Begin(), std::nullopt);
    for (size_t feed : {1u, 4u, 5u, 6u}) schedule.End(feed);
    EXPECT_FALSE(schedule.Running());
}

TEST(PassSchedule, AFeedListedTwiceWaitsForItselfReadAndAll) {
    PassSchedule schedule({u"http://x/f", u"http://x/f"}, 4);
    EXPECT_EQ(schedule.Begin(), 0u);
    EXPECT_EQ(schedule.Begin(), std::nullopt);
    schedule.Downloaded(0);
    EXPECT_EQ(schedule.Begin(), std::nullopt);  // its first place is still being read
    schedule.End(0);
    EXPECT_EQ(schedule.Begin(), 1u);
}

TEST(PassSchedule, AServerIsFreeOnceItsFeedHasDownloadedAndWaitsForAFeedThatDownloadsAgain) {
    PassSchedule schedule({u"http://x/1", u"http://x/2", u"http://x/3", u"http://y/"}, 4);
    EXPECT_EQ(schedule.Begin(), 0u);
    EXPECT_EQ(schedule.Begin(), 3u);
    EXPECT_EQ(schedule.Begin(), std::nullopt);
    schedule.Downloaded(0);
    EXPECT_EQ(schedule.Begin(), 1u);  // x/1 is being read; x/2 downloads meanwhile
    EXPECT_FALSE(schedule.Resume(0));  // the feed x/1's page named waits for x/2's download
    schedule.Downloaded(1);
    EXPECT_TRUE(schedule.Resume(0));
    EXPECT_EQ(schedule.Begin(), std::nullopt);  // x/3 waits for x/1's second download
    EXPECT_TRUE(schedule.Resume(0));            // a feed that holds its server keeps it
    schedule.End(0);
    EXPECT_EQ(schedule.Begin(), 2u);
    for (size_t feed : {1u, 2u, 3u}) schedule.End(feed);
    EXPECT_FALSE(schedule.Running());
    EXPECT_TRUE(schedule.AllBegun());
}
