/*
 * Turns UTC milliseconds into local text by way of FILETIME and SYSTEMTIME; a failed conversion
 * ends as an empty string.
 */
#include "platform/LocalTimeText.h"
#include "platform/FileTimeEpoch.h"

std::wstring LocalTimeText(const SYSTEMTIME& local) {
    wchar_t day[64] = L"", clock[64] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, day, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, clock, 64);
    return std::wstring(day) + L" " + clock;
}

bool LocalSystemTimeOf(int64_t utcMilliseconds, SYSTEMTIME& local) {
    // FileTimeOf casts to unsigned, so a time before 1601 would wrap to a huge one; the first
    // instant of 1601 is refused too.
    if (utcMilliseconds <= -FileTimeMillisecondsAt1970) return false;
    const FILETIME utc = FileTimeOf(utcMilliseconds);
    SYSTEMTIME universal;
    return FileTimeToSystemTime(&utc, &universal) && SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
}

std::u16string LocalTimeTextOf(int64_t utcMilliseconds) {
    SYSTEMTIME local;
    if (!LocalSystemTimeOf(utcMilliseconds, local)) return {};
    const std::wstring text = LocalTimeText(local);
    return std::u16string(text.begin(), text.end());
}
