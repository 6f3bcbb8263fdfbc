#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// An item's date as feeds write it, in milliseconds since 1970-01-01 00:00
// UTC; nothing when the text is no date this reader can be sure of.
// - RFC 822 and 2822 (RSS pubDate) with the deviations feeds bring: no or a
//   wrong or full weekday, no comma, full or upper- or lower-case month
//   names, one-digit days and hours, two- or three-digit years, no seconds,
//   fractions of a second, a zone written +hhmm, +hh:mm, +hh, GMT+hh, as a
//   name (GMT, UTC, EST, CEST, ...) or not at all (UTC), a trailing comment
//   in parentheses, AM/PM, and asctime's order (Sun Nov 6 08:49:37 1994).
// - RFC 3339 and ISO 8601 (dc:date, Atom, JSON Feed): T, t or a blank
//   between date and time, fractions, Z, +hh:mm, +hhmm or no zone (UTC), a
//   date alone (midnight UTC).
// Years run from 1 to 9999; a field outside its range makes no date.
std::optional<int64_t> ReadFeedDate(std::u16string_view text);
