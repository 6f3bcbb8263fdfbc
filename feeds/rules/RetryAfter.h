#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The longest wait a server can ask of us: a later time is taken as this.
inline constexpr int64_t LongestServerWaitMilliseconds = int64_t(24) * 60 * 60 * 1000;

// When a Retry-After value (seconds, or an HTTP date) lets us ask again,
// given the time now (milliseconds since 1970 UTC): never before now, never
// later than LongestServerWaitMilliseconds from now. Nothing when the value
// is neither form.
std::optional<int64_t> RetryAfterTime(std::string_view value, int64_t now);
