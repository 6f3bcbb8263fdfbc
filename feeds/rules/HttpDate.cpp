/*
 * Parses an HTTP date strictly from left to right with a small cursor class, then hands the
 * numbers to UtcMilliseconds. The punctuation met on the way picks the form: a comma after the day
 * name, then a hyphen or a space after the day. Each step moves the cursor past what it took, so
 * the order of the calls is the grammar. Any mismatch ends the parse with nothing.
 */
#include "feeds/rules/HttpDate.h"
#include "feeds/store/CivilTime.h"
#include <array>
#include <cctype>

namespace {

// Reads the text left to right; every step fails once the text does not fit.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    void SkipSpaces() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }
    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool Letters(std::string_view& word) {
        const size_t start = at_;
        while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) ++at_;
        word = text_.substr(start, at_ - start);
        return at_ > start;
    }
    // Between min and max digits.
    bool Number(int& value, size_t min, size_t max) {
        const size_t start = at_;
        value = 0;
        while (at_ < text_.size() && at_ - start < max && std::isdigit(static_cast<unsigned char>(text_[at_])))
            value = value * 10 + (text_[at_++] - '0');
        // A further digit is a failure rather than the start of the next field: with min and max
        // 2, "123" reads 12 and then fails on the 3.
        return at_ - start >= min && !(at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])));
    }
    bool Time(int& hour, int& minute, int& second) {
        return Number(hour, 2, 2) && Take(':') && Number(minute, 2, 2) && Take(':') && Number(second, 2, 2);
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// The match is exact, case included: "Nov" gives 11, while "nov" and "November" give 0.
int Month(std::string_view name) {
    static constexpr std::array<std::string_view, 12> names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    Reader reader(text);
    reader.SkipSpaces();
    std::string_view dayName, monthName, zone;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The day name only has to be letters; it is not compared with the date.
    if (!reader.Letters(dayName)) return std::nullopt;
    if (reader.Take(',')) {
        reader.SkipSpaces();
        if (!reader.Number(day, 1, 2)) return std::nullopt;
        if (reader.Take('-')) {
            // Sunday, 06-Nov-94 08:49:37 GMT: a two-digit year from 1970 to 2069.
            if (!reader.Letters(monthName) || !reader.Take('-') || !reader.Number(year, 2, 2)) return std::nullopt;
            // 94 becomes 1994, 70 becomes 1970 and 69 becomes 2069.
            year += year < 70 ? 2000 : 1900;
        } else {
            // Sun, 06 Nov 1994 08:49:37 GMT
            if (!reader.Take(' ')) return std::nullopt;
            reader.SkipSpaces();
            if (!reader.Letters(monthName) || !reader.Take(' ')) return std::nullopt;
            reader.SkipSpaces();
            if (!reader.Number(year, 4, 4)) return std::nullopt;
        }
        if (!reader.Take(' ')) return std::nullopt;
        reader.SkipSpaces();
        if (!reader.Time(hour, minute, second) || !reader.Take(' ')) return std::nullopt;
        reader.SkipSpaces();
        if (!reader.Letters(zone) || (zone != "GMT" && zone != "UTC")) return std::nullopt;
    } else {
        // Sun Nov  6 08:49:37 1994
        if (!reader.Take(' ')) return std::nullopt;
        reader.SkipSpaces();
        if (!reader.Letters(monthName) || !reader.Take(' ')) return std::nullopt;
        // A one-digit day is padded with a second space in this form, as in "Nov  6".
        reader.SkipSpaces();
        if (!reader.Number(day, 1, 2) || !reader.Take(' ')) return std::nullopt;
        reader.SkipSpaces();
        if (!reader.Time(hour, minute, second) || !reader.Take(' ')) return std::nullopt;
        reader.SkipSpaces();
        if (!reader.Number(year, 4, 4)) return std::nullopt;
    }
    reader.SkipSpaces();
    // Text left over after a complete date makes the whole value unreadable.
    if (!reader.AtEnd()) return std::nullopt;
    month = Month(monthName);
    // Only the form was checked up to here: numbers outside the calendar, and month 0 for an
    // unknown name, reach UtcMilliseconds as they are.
    return UtcMilliseconds({year, month, day, hour, minute, second});
}
