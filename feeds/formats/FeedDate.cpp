/*
 * Turns the date text of a feed item into UTC milliseconds, or into nothing when it can't be read
 * with certainty. ReadFeedDate trims the text and narrows it to ASCII, then picks one of two
 * readers by its shape: ReadIsoDate walks fixed positions, ReadMailDate collects tokens. Both fill
 * a CivilTime with the same small scanners and finish in WithOffset, which takes the zone's offset
 * off. TimeAt and SignedOffset move the caller's position only when they succeed, so a reader can
 * try one and still read the same characters another way.
 */
#include "feeds/formats/FeedDate.h"
#include "feeds/store/CivilTime.h"
#include "text/AsciiText.h"
#include <array>
#include <string>
#include <vector>

namespace {

// Longer than any date; a longer text is not read at all.
constexpr size_t MostDateUnits = 128;

bool Digit(char c) { return c >= '0' && c <= '9'; }
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Reads digits at a position: their value and how many there were.
size_t Digits(std::string_view text, size_t at, int& value, size_t most = 9) {
    // The default limit of nine digits keeps the value within an int. A position at or past the
    // end gives count 0 and value 0, so callers may ask before they check the length.
    size_t count = 0;
    value = 0;
    while (at + count < text.size() && count < most && Digit(text[at + count])) value = value * 10 + (text[at + count++] - '0');
    return count;
}

// Month names and their common shortenings, in English and as German feeds write them.
int MonthOf(std::string_view word) {
    static constexpr std::array<std::string_view, 12> names = {"january", "february", "march",     "april",
                                                               "may",     "june",     "july",      "august",
                                                               "september", "october", "november", "december"};
    const std::string lower = AsciiLowered(word);
    // Three letters are enough to tell the twelve names apart (jun and jul, mar and may), and
    // longer prefixes such as "sept" match too. Without the length test an empty word would be a
    // prefix of "january".
    if (lower.size() >= 3)
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].starts_with(lower)) return static_cast<int>(i) + 1;
    // German shortenings that begin no English name; "jan" or "aug" have matched above.
    if (lower == "mrz") return 3;
    if (lower == "mai") return 5;
    if (lower == "okt") return 10;
    if (lower == "dez") return 12;
    return 0;
}

// Matches by prefix, so "tue", "tues" and "tuesday" all count, but nothing shorter than three
// letters.
bool IsWeekday(std::string_view word) {
    static constexpr std::array<std::string_view, 7> names = {"monday", "tuesday",  "wednesday", "thursday",
                                                              "friday", "saturday", "sunday"};
    const std::string lower = AsciiLowered(word);
    if (lower.size() < 3) return false;
    for (std::string_view name : names)
        if (name.starts_with(lower)) return true;
    return false;
}

// The offset east of UTC, in minutes, of a zone name; false for no zone.
bool ZoneOf(std::string_view word, int& minutes) {
    struct Zone {
        std::string_view name;
        int minutes;
    };
    // Minutes rather than hours, so that a half-hour zone fits: 330 is 5 h 30 min. Each name has
    // one meaning here, even where regions share it: "cst" is six hours behind UTC.
    static constexpr Zone zones[] = {
        {"gmt", 0},     {"ut", 0},      {"utc", 0},     {"z", 0},       {"wet", 0},     {"west", 60},
        {"bst", 60},    {"cet", 60},    {"cest", 120},  {"met", 60},    {"mest", 120},  {"eet", 120},
        {"eest", 180},  {"msk", 180},   {"ist", 330},   {"sgt", 480},   {"hkt", 480},   {"jst", 540},
        {"kst", 540},   {"aest", 600},  {"aedt", 660},  {"nzst", 720},  {"nzdt", 780},  {"est", -300},
        {"edt", -240},  {"cst", -360},  {"cdt", -300},  {"mst", -420},  {"mdt", -360},  {"pst", -480},
        {"pdt", -420},  {"akst", -540}, {"akdt", -480}, {"hst", -600},
    };
    const std::string lower = AsciiLowered(word);
    for (const Zone& zone : zones)
        if (lower == zone.name) return minutes = zone.minutes, true;
    // RFC 2822: the military letters carry no reliable offset and count as UTC.
    if (lower.size() == 1 && lower != "j") return minutes = 0, true;
    return false;
}

// A signed offset at text[at] ('+' or '-'): hh, hhmm, hh:mm or h.
bool SignedOffset(std::string_view text, size_t& at, int& minutes) {
    // The caller has checked that text[at] is a sign. On failure neither the position nor the
    // minutes change.
    const int sign = text[at] == '-' ? -1 : 1;
    size_t i = at + 1;
    int value = 0;
    // The digit count decides the form: "+0530" gives 530 and splits into 5 and 30, so 330
    // minutes; "-05:00" stops at the colon after two digits and gives -300. Three digits could be
    // split two ways and are refused.
    const size_t count = Digits(text, i, value, 4);
    if (count == 0) return false;
    i += count;
    int hours = 0, extra = 0;
    if (count <= 2) {
        hours = value;
        if (i < text.size() && text[i] == ':') {
            int mins = 0;
            if (Digits(text, i + 1, mins, 2) != 2) return false;
            extra = mins;
            i += 3;
        }
    } else if (count == 4) {
        hours = value / 100;
        extra = value % 100;
    } else {
        return false;
    }
    if (hours > 14 || extra > 59) return false;
    minutes = sign * (hours * 60 + extra);
    at = i;
    return true;
}

// A time at text[at]: h[h]:mm[:ss[.fraction]]; the position after it.
bool TimeAt(std::string_view text, size_t& at, CivilTime& time) {
    // Works on a copy of the position and on local fields, so a number that turns out to be no
    // time, such as the "07" of "07 Sep", leaves the caller's state untouched. Only the digit
    // counts are checked here, not the ranges.
    size_t i = at;
    int hour = 0, minute = 0, second = 0;
    size_t count = Digits(text, i, hour, 2);
    if (count == 0 || i + count >= text.size() || text[i + count] != ':') return false;
    i += count + 1;
    if (Digits(text, i, minute, 2) != 2) return false;
    i += 2;
    if (i < text.size() && text[i] == ':') {
        if (Digits(text, i + 1, second, 2) != 2) return false;
        i += 3;
        // A fraction is skipped, not rounded. A point or comma without a digit after it is left
        // for the caller to judge.
        if (i < text.size() && (text[i] == '.' || text[i] == ',') && i + 1 < text.size() && Digit(text[i + 1])) {
            ++i;
            while (i < text.size() && Digit(text[i])) ++i;
        }
    }
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    at = i;
    return true;
}

// Local time minus the offset is UTC: 10:00 at +0200 loses 120 * 60000 ms and becomes 08:00.
// Fields that UtcMilliseconds turns down make no date.
std::optional<int64_t> WithOffset(const CivilTime& time, int offsetMinutes) {
    const std::optional<int64_t> local = UtcMilliseconds(time);
    if (!local) return std::nullopt;
    return *local - int64_t(offsetMinutes) * 60000;
}

// RFC 3339 and the ISO 8601 forms feeds use: yyyy-mm-dd[(T|t| )hh:mm[:ss[.f]]][Z|±hh:mm|±hhmm|±hh].
std::optional<int64_t> ReadIsoDate(std::string_view text) {
    CivilTime time;
    // The length test stands before text[4] and text[7] are read; Digits checks its own bounds.
    if (Digits(text, 0, time.year, 4) != 4 || text.size() < 10 || text[4] != '-' ||
        Digits(text, 5, time.month, 2) != 2 || text[7] != '-' || Digits(text, 8, time.day, 2) != 2)
        return std::nullopt;
    size_t at = 10;
    int offset = 0;
    if (at < text.size()) {
        if (text[at] != 'T' && text[at] != 't' && text[at] != ' ') return std::nullopt;
        ++at;
        if (!TimeAt(text, at, time) || time.hour > 23) return std::nullopt;
        if (at < text.size() && text[at] == ' ') ++at;
        if (at < text.size()) {
            if (text[at] == 'Z' || text[at] == 'z') {
                ++at;
            } else if (text[at] == '+' || text[at] == '-') {
                if (!SignedOffset(text, at, offset)) return std::nullopt;
            } else {
                return std::nullopt;
            }
        }
        // Anything left over refuses the whole text. In "2002-09-07T10:00:00+02:00" the date ends
        // at 10, the time at 19 and the offset at 25, which is the full length.
        if (at != text.size()) return std::nullopt;
    }
    return WithOffset(time, offset);
}

// RFC 822 and its deviations, read as tokens in any order that leaves no doubt.
std::optional<int64_t> ReadMailDate(std::string_view text) {
    CivilTime time;
    bool haveTime = false, haveZone = false, haveMonth = false;
    // pm has three states: -1 for no mark, 0 for AM, 1 for PM.
    int offset = 0, pm = -1;
    std::vector<std::pair<int, size_t>> numbers;  // value, digit count
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == ' ' || c == ',' || c == '\t' || c == '-' || c == '.' || c == '/') {
            // A '-' that follows the time, or a zone, begins an offset.
            if (c == '-' && haveTime && !haveZone && at + 1 < text.size() && Digit(text[at + 1])) {
                if (!SignedOffset(text, at, offset)) return std::nullopt;
                haveZone = true;
                continue;
            }
            ++at;
        } else if (c == '(') {
            // A comment, as in "+0000 (UTC)", closes the date.
            break;
        } else if (c == '+') {
            // A plus sign makes sense only after the time. It replaces an offset read before, so
            // "GMT +0200" ends at 120 minutes.
            if (!haveTime || !SignedOffset(text, at, offset)) return std::nullopt;
            haveZone = true;
        } else if (Digit(c)) {
            // The time must be tried before a plain number, or the "08" of "08:49:37" would be
            // taken for a day or year.
            if (!haveTime && TimeAt(text, at, time)) {
                haveTime = true;
                continue;
            }
            int value = 0;
            const size_t count = Digits(text, at, value);
            // No day or year has more than four digits, so a run such as "20020907" is refused
            // rather than guessed at.
            if (count > 4) return std::nullopt;
            at += count;
            if (at < text.size() && Letter(text[at])) {
                // 1st, 2nd, 3rd, 4th
                size_t end = at;
                while (end < text.size() && Letter(text[end])) ++end;
                // Letters that touch a number must be an ordinal ending; "7Sep" is therefore
                // refused, while "7-Sep" passes because the hyphen separates.
                const std::string suffix = AsciiLowered(text.substr(at, end - at));
                if (suffix != "st" && suffix != "nd" && suffix != "rd" && suffix != "th") return std::nullopt;
                at = end;
            }
            numbers.emplace_back(value, count);
        } else if (Letter(c)) {
            size_t end = at;
            while (end < text.size() && Letter(text[end])) ++end;
            const std::string_view word = text.substr(at, end - at);
            at = end;
            int zone = 0;
            const std::string lower = AsciiLowered(word);
            // Tested without regard to the time, so the month may stand before or after it. A
            // second month name falls through to the later branches.
            if (int month = MonthOf(word); month != 0 && !haveMonth) {
                time.month = month;
                haveMonth = true;
            } else if (IsWeekday(word) && !haveTime) {
                // Often wrong in feeds; the date itself decides.
            } else if ((lower == "am" || lower == "pm") && haveTime) {
                pm = lower == "pm";
            } else if (haveTime && !haveZone && ZoneOf(word, zone)) {
                offset = zone;
                haveZone = true;
                // GMT+2, UTC-05:00
                if (at < text.size() && (text[at] == '+' || text[at] == '-') && at + 1 < text.size() && Digit(text[at + 1])) {
                    int more = 0;
                    if (!SignedOffset(text, at, more)) return std::nullopt;
                    // An offset joined to a zone name adds to it: "UTC-05:00" is 0 plus -300
                    // minutes.
                    offset += more;
                }
            } else {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // The month must be a name, since in 07/09/2002 nothing tells day from month. The time is not
    // among the numbers, so exactly the day and the year remain: "Sun Nov 6 08:49:37 1994" leaves
    // 6 and 1994.
    if (!haveMonth || numbers.size() != 2) return std::nullopt;
    // Day then year (07 Sep 2002), or, in asctime's order, the day before the time and the year after it.
    auto [first, firstDigits] = numbers[0];
    auto [second, secondDigits] = numbers[1];
    // The digit counts keep the order certain: a text with its year first, like "2002 Sep 7", is
    // refused, and so is a one-digit year.
    if (firstDigits > 2 || secondDigits == 1) return std::nullopt;
    time.day = first;
    time.year = second;
    // Two digits turn at 50: 49 becomes 2049 and 50 becomes 1950. Three digits count from 1900, so
    // 102 becomes 2002.
    if (secondDigits == 2) time.year += second < 50 ? 2000 : 1900;
    if (secondDigits == 3) time.year += 1900;
    if (pm >= 0) {
        // With AM or PM the hour must be on the twelve-hour clock. The remainder turns 12 AM into
        // 0 and 12 PM into 12, and 3 PM becomes 15.
        if (time.hour < 1 || time.hour > 12) return std::nullopt;
        time.hour = time.hour % 12 + (pm ? 12 : 0);
    }
    return WithOffset(time, offset);
}

}  // namespace

std::optional<int64_t> ReadFeedDate(std::u16string_view text) {
    size_t begin = 0, end = text.size();
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u00A0'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Measured after trimming, so that surrounding white space doesn't count towards the limit.
    if (end == begin || end - begin > MostDateUnits) return std::nullopt;
    std::string narrow;
    for (size_t i = begin; i < end; ++i) {
        const char16_t c = text[i];
        if (blank(c)) {
            narrow += ' ';
        } else if (c < 0x80) {
            narrow += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    // A hyphen after four places marks a date that begins with its year; the length test comes
    // first so that index 4 exists. A text sent to ReadIsoDate gets no second try as a mail date.
    if (narrow.size() >= 10 && Digit(narrow[0]) && narrow[4] == '-') return ReadIsoDate(narrow);
    return ReadMailDate(narrow);
}
