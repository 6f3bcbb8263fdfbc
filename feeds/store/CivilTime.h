#pragma once
#include <cstdint>
#include <optional>

// A date and time of the proleptic Gregorian calendar, in UTC.
struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Milliseconds since 1970-01-01 00:00 UTC of a valid date and time (a leap
// second, 60, counts as 59); nothing when a field lies outside its range.
std::optional<int64_t> UtcMilliseconds(const CivilTime& time);

// The date and time of milliseconds since 1970 UTC (before 1970 too).
CivilTime CivilTimeOf(int64_t utcMilliseconds);
