/*
 * Derives the offset from the system's time zone bias.
 */
#include "platform/LocalOffset.h"
#include <windows.h>

int32_t LocalOffsetMinutes() {
    TIME_ZONE_INFORMATION zone{};
    const DWORD kind = GetTimeZoneInformation(&zone);
    if (kind == TIME_ZONE_ID_INVALID) return 0;
    LONG bias = zone.Bias;
    if (kind == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
    if (kind == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
    // Bias is UTC minus local time, so the sign flips: -60 and -60 give 120.
    return -bias;
}
