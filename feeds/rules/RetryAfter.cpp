#include "feeds/rules/RetryAfter.h"
#include "feeds/rules/HttpDate.h"
#include "text/AsciiText.h"
#include <algorithm>

std::optional<int64_t> RetryAfterTime(std::string_view value, int64_t now) {
    value = TrimHttpSpace(value);
    if (value.empty()) return std::nullopt;
    const int64_t latest = now + LongestServerWaitMilliseconds;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Any count of digits: past a day the wait is a day anyway.
        int64_t seconds = 0;
        for (const char c : value) {
            seconds = seconds * 10 + (c - '0');
            if (seconds * 1000 > LongestServerWaitMilliseconds) return latest;
        }
        return now + seconds * 1000;
    }
    const std::optional<int64_t> date = ParseHttpDate(value);
    if (!date) return std::nullopt;
    return std::clamp(*date, now, latest);
}
