#pragma once
#include <windows.h>
#include <cstdint>

// The platform counts time in 100 ns steps since 1601-01-01 UTC; the rest of
// the system in milliseconds since 1970-01-01 UTC. 11644473600 s lie between.
inline constexpr int64_t FileTimeMillisecondsAt1970 = int64_t(11644473600) * 1000;

inline int64_t UtcMillisecondsOf(const FILETIME& time) {
    const int64_t steps = (int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return steps / 10000 - FileTimeMillisecondsAt1970;
}

// For a time at or after 1601.
inline FILETIME FileTimeOf(int64_t utcMilliseconds) {
    const uint64_t steps = static_cast<uint64_t>(utcMilliseconds + FileTimeMillisecondsAt1970) * 10000;
    return FILETIME{static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}
