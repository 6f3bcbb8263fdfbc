#pragma once
#include <cstdint>

// The user's offset east of UTC now, in minutes (daylight saving time
// included); 0 when the system cannot tell.
int32_t LocalOffsetMinutes();
