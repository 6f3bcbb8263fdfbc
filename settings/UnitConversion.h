#pragma once
#include <cstdint>

// Interface units to stored milliseconds and back. The products wrap like
// 32-bit signed arithmetic; the quotients truncate toward zero.
constexpr int32_t WrapMultiply(int32_t value, int32_t factor) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(factor));
}
constexpr int32_t MinutesToMilliseconds(int32_t minutes) { return WrapMultiply(minutes, 60000); }
constexpr int32_t MillisecondsToMinutes(int32_t milliseconds) { return milliseconds / 60000; }
constexpr int32_t SecondsToMilliseconds(int32_t seconds) { return WrapMultiply(seconds, 1000); }
constexpr int32_t MillisecondsToSeconds(int32_t milliseconds) { return milliseconds / 1000; }
