#pragma once
#include <cstdint>

// What each message shows of its item.
enum class MessageShows : int32_t { Description = 0, Headline = 1, HeadlineAndDescription = 2 };

// The ticker's options beyond the four settings; by default the ticker shows
// descriptions, feed by feed, one message at a time.
struct TickerOptions {
    MessageShows Shows = MessageShows::Description;
    bool SourceAndAge = false;    // each message begins with its feed's name and its age
    bool NewestFirst = false;     // newest first across feeds, rather than feed by feed
    int32_t RunPerFeed = 3;       // newest first: at most this many messages of one feed in a row
    int32_t MaxAgeDays = 0;       // items older than this many days are not shown; 0: all are
    bool Continuous = false;      // each message follows the previous one after a separator
    friend bool operator==(const TickerOptions&, const TickerOptions&) = default;
};

// The ranges the options keep; a value outside them is refused.
inline constexpr int32_t MaxRunPerFeed = 1000;
inline constexpr int32_t MaxAgeDaysLimit = 36500;
inline bool ValidShows(int32_t value) { return value >= 0 && value <= 2; }
inline bool ValidRunPerFeed(int32_t value) { return value >= 1 && value <= MaxRunPerFeed; }
inline bool ValidMaxAgeDays(int32_t value) { return value >= 0 && value <= MaxAgeDaysLimit; }
