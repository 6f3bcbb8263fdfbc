// What the waits make of every period and delay a caller can store: the
// values as the interface's units convert them, wraps included.
#include "settings/UnitConversion.h"
#include "settings/WaitBounds.h"
#include <gtest/gtest.h>
#include <climits>

namespace {

TEST(WaitBounds, ThePassesComeAtMostOnceAMinuteAndAtLeastEvery35791Minutes) {
    struct Case {
        int32_t minutes;  // as put, or as the page reads its box
        int32_t wait;     // milliseconds between two passes
    };
    const Case cases[] = {
        {0, 60000},                   // an empty box, "0", or a number past the signed range
        {1, 60000},
        {30, 1800000},
        {-1, 60000},
        {-35791, 60000},
        {35791, 2147460000},
        {35792, 60000},               // wraps to a negative period
        {71583, 60000},               // wraps to 12.7 seconds
        {INT_MIN, 60000},             // 2^31 as a 32-bit value
        {INT_MAX, 60000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefreshWaitMilliseconds(MinutesToMilliseconds(c.minutes)), c.wait) << c.minutes;
    }
    // Periods a stream can hold that no number of minutes gives.
    EXPECT_EQ(RefreshWaitMilliseconds(59999), 60000);
    EXPECT_EQ(RefreshWaitMilliseconds(90000), 90000);
    EXPECT_EQ(RefreshWaitMilliseconds(INT_MAX), 2147460000);
}

TEST(WaitBounds, TheDelayBetweenMessagesIsNoneToADay) {
    struct Case {
        int32_t seconds;
        int32_t wait;
    };
    const Case cases[] = {
        {0, 0},       {7, 7000},         {-7, 0},        {86400, 86400000}, {86401, 86400000},
        {2147483, 86400000},             {2147484, 0},   // wraps to a negative delay
        {INT_MIN, 0}, {INT_MAX, 0},      // wraps to -1000
    };
    for (const Case& c : cases) EXPECT_EQ(MessageDelayMilliseconds(SecondsToMilliseconds(c.seconds)), c.wait) << c.seconds;
}

}  // namespace
