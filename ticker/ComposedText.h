#pragma once
#include "feeds/store/FeedMessage.h"
#include "settings/TickerOptions.h"
#include <cstdint>
#include <string>
#include <vector>

// How a message reads on the strip.
struct ShowRules {
    MessageShows shows = MessageShows::Description;
    bool sourceAndAge = false;
};

// The separators of a composed message.
inline constexpr char16_t SourceSeparator[] = u" \u00B7 ";  // "The Guardian · 2 h · "
inline constexpr char16_t HeadlineSeparator[] = u" \u2014 ";  // "Headline — description"

// A date in the reader's time zone: "12 Mar 2012", or with the time, "12 Mar 2012 14:05".
std::u16string DateText(int64_t date, int32_t localOffsetMinutes, bool withTime = false);

// What a tooltip and a screen reader tell of a message beyond its text: the
// whole headline (or, without one, the text), the feed's name, the item's
// date and time, and the link's address without credentials; lines that
// would be empty are left out. Nothing for what holds the place of news.
std::vector<std::u16string> MessageDetails(const FeedMessage& message, int32_t localOffsetMinutes);

// A message's accessible name: the text it shows, then each detail that the
// text does not hold already but the link (its accessible value), after ", ".
std::u16string AccessibleName(const FeedMessage& shown, int32_t localOffsetMinutes);

// An item's age at now, as the strip shows it: "now" (under a minute, or up
// to five minutes ahead of now), "5 min", "2 h", "3 d" (under a week), then
// its date in the reader's time zone, "12 Mar 2012" (also for a date
// further ahead). Empty for NoDate. localOffsetMinutes is the reader's
// offset east of UTC.
std::u16string AgeText(int64_t date, int64_t now, int32_t localOffsetMinutes);

// The text a message shows under the rules, its age taken at now: the
// description (its text as the store holds it), the headline, or "Headline —
// description", the headline falling back to the text where the item has
// none, and the headline alone where the description shows nothing; then,
// with source and age, its feed's name and its age before it
// ("The Guardian · 2 h · Headline"). What holds the place of news reads as
// it is. The defaults give the message's own text, shared, not copied.
SharedText ComposedText(const FeedMessage& message, const ShowRules& rules, int64_t now, int32_t localOffsetMinutes);
