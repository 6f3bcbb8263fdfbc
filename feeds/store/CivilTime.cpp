#include "feeds/store/CivilTime.h"
#include "feeds/outcome/CivilCalendar.h"

namespace {

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int64_t FloorDivide(int64_t value, int64_t by) { return value / by - (value % by < 0); }

}  // namespace

std::optional<int64_t> UtcMilliseconds(const CivilTime& time) {
    static constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (time.year < 1 || time.year > 9999 || time.month < 1 || time.month > 12 || time.day < 1) return std::nullopt;
    if (time.day > monthDays[time.month - 1] + (time.month == 2 && LeapYear(time.year))) return std::nullopt;
    if (time.hour < 0 || time.hour > 23 || time.minute < 0 || time.minute > 59 || time.second < 0 || time.second > 60)
        return std::nullopt;
    const int second = time.second == 60 ? 59 : time.second;
    const int64_t seconds =
        DaysFromCivil(time.year, time.month, time.day) * 86400 + time.hour * 3600 + time.minute * 60 + second;
    return seconds * 1000;
}

CivilTime CivilTimeOf(int64_t utcMilliseconds) {
    const int64_t seconds = FloorDivide(utcMilliseconds, 1000);
    const int64_t days = FloorDivide(seconds, 86400);
    const int64_t inDay = seconds - days * 86400;
    int64_t year = 0;
    unsigned month = 1, day = 1;
    CivilFromDays(days, year, month, day);
    CivilTime time;
    time.year = static_cast<int>(year);
    time.month = static_cast<int>(month);
    time.day = static_cast<int>(day);
    time.hour = static_cast<int>(inDay / 3600);
    time.minute = static_cast<int>(inDay / 60 % 60);
    time.second = static_cast<int>(inDay % 60);
    return time;
}
