#pragma once
#include "feeds/store/FeedBody.h"
#include "feeds/outcome/FeedOutcome.h"
#include "feeds/rules/FeedValidators.h"
#include <optional>
#include <string>

// What one request for a feed brought back.
struct FeedAnswer {
    // The HTTP status of the last answer; 0 when nothing came, or for a
    // scheme without one.
    unsigned status = 0;
    // The whole body, or nothing (a failed transfer, an empty body, or an
    // answer whose body is not read: 304, or a request to wait).
    std::optional<FeedBody> body;
    // Of a 2xx answer, as sent.
    FeedValidators validators;
    // Of a 429 or 503 answer, as sent.
    std::string retryAfter;
    // Why no body came, when the transfer can tell (no host, refused,
    // timed out, a certificate, a redirect, too large, ...).
    std::optional<FeedOutcome> outcome;
};
