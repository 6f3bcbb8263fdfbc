#pragma once
#include <cstdint>

// The speed setting as the strip scrolls it: one tick moves the text one
// pixel (at 96 DPI; as many more as the screen's scale), and a tick lasts
// 50 - 4 x speed milliseconds. The options page's slider spans the speeds
// from SlowestSpeed to FastestSpeed.
inline constexpr int32_t SlowestSpeed = -10;
inline constexpr int32_t FastestSpeed = 10;

constexpr int64_t TickMilliseconds(int32_t speed) { return 50 - 4 * int64_t(speed); }

// The pixels the text moves in a second, to the nearest whole pixel; 0 for
// a speed whose tick has no length (no page produces one).
constexpr int64_t PixelsPerSecond(int32_t speed) {
    const int64_t tick = TickMilliseconds(speed);
    return tick > 0 ? (2000 + tick) / (2 * tick) : 0;
}
