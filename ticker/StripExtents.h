#pragma once

// The strip's extents in pixels, as the control tells them to its host and
// draws itself: always 16 high, from 80 to 5000 wide.
inline constexpr int StripHeight = 16;
inline constexpr int SmallestStripWidth = 80;
inline constexpr int LargestStripWidth = 5000;
