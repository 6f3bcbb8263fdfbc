#pragma once
#include "feeds/FeedMessage.h"
#include "feeds/FeedOutcome.h"
#include <string_view>
#include <vector>

class StopScope;
struct IXMLDOMDocument;

inline constexpr char16_t FeedNotReadableText[] = u"Feed not readable";
// Deeper than any feed; the parser refuses documents nested beyond it.
inline constexpr long MaxFeedElementDepth = 256;

// Parses one feed's text with the document object and appends one message
// per item that has a non-empty description, in document order: the link as
// written and the cleaned description. Text that does not parse, or whose
// entities would expand past the limit, adds nothing. The parse and the item
// query are blocking calls of the scope, and the item loop ends at a stop; the
// parsed document is emptied again before it returns, also after a stop.
// Returns what the parse found: read (with the format), not well-formed (with
// the parser's line and column), not a feed, no usable items, too large.
FeedOutcome ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                         std::vector<FeedMessage>& passList);
