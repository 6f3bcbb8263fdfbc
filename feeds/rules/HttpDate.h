#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// An HTTP date in any of its three forms ("Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994") as
// milliseconds since 1970-01-01 00:00 UTC; nothing when it is none of them.
std::optional<int64_t> ParseHttpDate(std::string_view text);
