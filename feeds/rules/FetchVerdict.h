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

// What one answer to a feed request means for the feed.
struct FetchVerdict {
    enum class Kind {
        Body,         // a body to read the feed from
        NotModified,  // 304: the feed is as it was at its last good answer
        AskedToWait,  // 429 or 503 with Retry-After: ask again at waitUntil, not before
        Failed,       // nothing came
    };
    Kind kind = Kind::Failed;
    // The body is a good answer (HTTP 2xx, or a scheme without status): its
    // messages and validators are kept for later passes.
    bool good = false;
    int64_t waitUntil = 0;
    friend bool operator==(const FetchVerdict&, const FetchVerdict&) = default;
};

// status: the HTTP status, 0 for a scheme without one. Any other answer with
// a body is read like a body, as it always was (an error page holds no items).
FetchVerdict ClassifyAnswer(unsigned status, bool hasBody, std::string_view retryAfter, int64_t now);
