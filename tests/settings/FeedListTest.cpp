/*
 * Checks the feed list text format, the default feed and settings, and the minute and second
 * conversions. Splitting and joining are tested apart and then against each other, so the
 * separator rules hold in both directions. The conversion tables run each value to milliseconds
 * and back, including products that leave the 32-bit range.
 */
#include "settings/DefaultFeedUrl.h"
#include "settings/FeedList.h"
#include "settings/FeedSettings.h"
#include "settings/UnitConversion.h"
#include <gtest/gtest.h>
#include <climits>

using Urls = std::vector<std::u16string>;

struct SplitCase {
    const char16_t* list;
    Urls urls;
};

class SplitFeedListTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFeedListTest, FindsTheUrls) {
    EXPECT_EQ(SplitFeedList(GetParam().list), GetParam().urls);
}

// The separator is the five units " URL ", and only a match after at least one unit ends a URL. In
// "a URL  URL b" the first match ends "a"; what remains is " URL b", whose match at position 0
// does not count, so all of it is one URL.
INSTANTIATE_TEST_SUITE_P(Cases, SplitFeedListTest, testing::Values(
    SplitCase{u"a URL b URL ", {u"a", u"b"}},
    SplitCase{u"a URL b", {u"a", u"b"}},
    SplitCase{u"a", {u"a"}},
    SplitCase{u"", {}},
    // A separator at the start of what remains is part of the URL.
    SplitCase{u" URL a", {u" URL a"}},
    SplitCase{u"a URL  URL b", {u"a", u" URL b"}},
    // The separator is case-sensitive.
    SplitCase{u"a url b", {u"a url b"}},
    SplitCase{u" a  URL b ", {u" a ", u"b "}},
    SplitCase{u"a URL b URL c URL ", {u"a", u"b", u"c"}},
    // A lone separator gives one URL made of the separator itself.
    SplitCase{u" URL ", {u" URL "}},
    SplitCase{u"http://x/?q=1&output=rss URL http://y/", {u"http://x/?q=1&output=rss", u"http://y/"}}));

TEST(JoinFeedList, EveryUrlIsFollowedByTheSeparatorAndEmptyOnesAreDropped) {
    EXPECT_EQ(JoinFeedList({u"a", u"b"}), u"a URL b URL ");
    EXPECT_EQ(JoinFeedList({u"", u"a"}), u"a URL ");
    EXPECT_EQ(JoinFeedList({}), u"");
}

// The round trip holds because none of these URLs is empty or contains the separator; spaces at
// the ends of a URL survive.
TEST(JoinFeedList, SplitGivesBackWhatWasJoined) {
    const Urls urls{u"http://a/rss", u" spaced ", u"http://\u0436/", u"x"};
    EXPECT_EQ(SplitFeedList(JoinFeedList(urls)), urls);
}

TEST(DefaultFeedUrl, IsAnHttpRssUrlOnTheConfiguredHost) {
    const std::u16string& url = DefaultFeedUrl();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(url.rfind(u"http://", 0), 0u);
    // The suffix is 12 units long, so a last match 12 units before the end means that the URL ends
    // with it.
    EXPECT_EQ(url.size() - url.rfind(u"/?output=rss"), 12u);
    EXPECT_EQ(url.find(FeedListSeparator), std::u16string::npos);
    EXPECT_EQ(SplitFeedList(url), Urls{url});
}

TEST(FeedSettings, DefaultsAreTheDefaultFeedThirtyMinutesNoDelayAndSpeedZero) {
    const FeedSettings settings;
    EXPECT_EQ(settings.FeedList, DefaultFeedUrl());
    EXPECT_EQ(settings.RefreshPeriod, 1800000);
    EXPECT_EQ(settings.Delay, 0);
    EXPECT_EQ(settings.Speed, 0);
}

// readBack differs from value once the product has wrapped.
struct ConversionCase {
    int32_t value;
    int32_t stored;
    int32_t readBack;
};

class MinutesTest : public testing::TestWithParam<ConversionCase> {};
TEST_P(MinutesTest, MultipliesWithWrapAndDividesTowardZero) {
    EXPECT_EQ(MinutesToMilliseconds(GetParam().value), GetParam().stored);
    EXPECT_EQ(MillisecondsToMinutes(GetParam().stored), GetParam().readBack);
}
// For 35792 the product 2147520000 less 2^32 is -2147447296, and dividing by 60000 gives
// -35790.79, cut to -35790.
INSTANTIATE_TEST_SUITE_P(Cases, MinutesTest, testing::Values(
    ConversionCase{45, 2700000, 45},
    ConversionCase{0, 0, 0},
    ConversionCase{-3, -180000, -3},
    ConversionCase{35791, 2147460000, 35791},
    // 35792 minutes no longer fit: the product wraps like 32-bit arithmetic.
    ConversionCase{35792, -2147447296, -35790},
    ConversionCase{INT_MAX, -60000, -1}));

class SecondsTest : public testing::TestWithParam<ConversionCase> {};
TEST_P(SecondsTest, MultipliesWithWrapAndDividesTowardZero) {
    EXPECT_EQ(SecondsToMilliseconds(GetParam().value), GetParam().stored);
    EXPECT_EQ(MillisecondsToSeconds(GetParam().stored), GetParam().readBack);
}
// INT_MIN gives 0 because 1000 is even, which makes the product a multiple of 2^32.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsTest, testing::Values(
    ConversionCase{7, 7000, 7},
    ConversionCase{-7, -7000, -7},
    ConversionCase{2147484, -2147483296, -2147483},
    ConversionCase{INT_MIN, 0, 0}));

TEST(UnitConversion, StoredValuesReadBackTruncatedTowardZero) {
    EXPECT_EQ(MillisecondsToMinutes(90000), 1);
    EXPECT_EQ(MillisecondsToMinutes(-90000), -1);
    EXPECT_EQ(MillisecondsToSeconds(1999), 1);
    EXPECT_EQ(MillisecondsToSeconds(-1999), -1);
}
