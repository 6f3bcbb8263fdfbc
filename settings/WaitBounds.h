#pragma once
#include <cstdint>

// What the waits make of the stored timings, whatever a caller or a stream
// put there; the stored values and their read-back stay as they are.

// The shortest wait between two passes: no stored period (0, negative, or
// wrapped by the minutes' conversion) may make the reader ask every server
// for its feed more often than this.
inline constexpr int32_t MinRefreshWaitMilliseconds = 60000;
// The longest: 35,791 minutes, the longest period whose milliseconds fit.
inline constexpr int32_t MaxRefreshWaitMilliseconds = 35791 * 60000;
// The longest wait between two messages: a day.
inline constexpr int32_t MaxMessageDelayMilliseconds = 24 * 60 * 60 * 1000;

constexpr int32_t RefreshWaitMilliseconds(int32_t period) {
    return period < MinRefreshWaitMilliseconds   ? MinRefreshWaitMilliseconds
           : period > MaxRefreshWaitMilliseconds ? MaxRefreshWaitMilliseconds
                                                 : period;
}

// A negative delay waits nothing.
constexpr int32_t MessageDelayMilliseconds(int32_t delay) {
    return delay < 0 ? 0 : delay > MaxMessageDelayMilliseconds ? MaxMessageDelayMilliseconds : delay;
}
