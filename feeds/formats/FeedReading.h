#pragma once
#include "feeds/formats/FeedFormat.h"
#include <cstddef>
#include <string>

// Where a document stopped being well-formed, as its parser reports it
// (lines and columns counted from 1); zero when it was not asked.
struct ParsePosition {
    long line = 0;
    long column = 0;
};

// What reading one feed's text found, beside the messages it added.
struct FeedReading {
    FeedFormat format = FeedFormat::NotAFeed;
    // The messages added to the pass that the ticker shows by default (all
    // but the title-only ones).
    size_t messages = 0;
    // True when the text looked like XML (or JSON) but did not parse; then where.
    bool malformed = false;
    ParsePosition errorAt;
    // An HTML page: its first feed link, resolved; empty when it has none.
    std::u16string feedLink;
    // Set by the pass when this reading is that of the feed a page led to:
    // the page's feed link, which was fetched in the page's place.
    std::u16string discoveredFeed;
    // The encoding the text was decoded from, as the status names it; empty for UTF-8.
    std::u16string encoding;
};
