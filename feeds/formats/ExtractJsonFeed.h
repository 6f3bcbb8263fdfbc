#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/formats/FeedReading.h"
#include <string_view>
#include <vector>

// Deeper than any JSON feed; a document nested beyond it is refused at once.
inline constexpr size_t MaxJsonFeedDepth = 256;

// Reads a JSON Feed (version 1.0 or 1.1: a top-level "version" that begins
// with "https://jsonfeed.org/version/"): one message per entry of "items",
// in order, whose "summary", "content_text", "content_html" or "title" (the
// first non-empty of them) gives the cleaned text, and whose "url" (else
// "external_url") resolved against the feed's URL gives the link. A document
// that is not JSON, is nested too deep, or is JSON of another kind adds
// nothing; the reading says which: malformed (with where) or not a feed.
FeedReading ExtractJsonFeed(std::u16string_view text, std::u16string_view feedUrl, std::vector<FeedMessage>& passList);
