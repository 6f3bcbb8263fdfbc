#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

// A time in milliseconds since 1970 UTC in the user's time zone; false when it has none.
bool LocalSystemTimeOf(int64_t utcMilliseconds, SYSTEMTIME& local);
// A local time as the user's locale writes it: its short date, a space, its time.
std::wstring LocalTimeText(const SYSTEMTIME& local);
// The same of a time in milliseconds since 1970 UTC, in the user's time zone; empty when it has none.
std::u16string LocalTimeTextOf(int64_t utcMilliseconds);
