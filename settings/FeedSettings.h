#pragma once
#include "settings/DefaultFeedUrl.h"
#include "settings/TickerOptions.h"
#include <cstdint>
#include <string>

// Milliseconds between two passes over the feeds, unless set: 30 minutes.
inline constexpr int32_t DefaultRefreshPeriod = 1800000;

// The four settings of one ticker control, in their order in the settings
// stream, and the options that may follow them there.
struct FeedSettings {
    std::u16string FeedList = DefaultFeedUrl();
    int32_t RefreshPeriod = DefaultRefreshPeriod;  // milliseconds between passes
    int32_t Delay = 0;                // milliseconds between two messages
    int32_t Speed = 0;                // speed steps; tick period 50 - 4 * speed ms
    TickerOptions Options;
};
