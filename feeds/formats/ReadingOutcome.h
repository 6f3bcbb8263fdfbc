#pragma once
#include "feeds/outcome/FeedOutcome.h"
#include "feeds/formats/FeedReading.h"

// What reading a feed's body found, as the feed's outcome: read (with the
// format, and whether a page's feed link led there), not well-formed (with
// the parser's line and column), not a feed, a page without a feed link, or
// a feed without usable items.
FeedOutcome ReadingOutcome(const FeedReading& reading);
