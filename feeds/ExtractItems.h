#pragma once
#include "feeds/FeedMessage.h"
#include <string_view>
#include <vector>

struct IXMLDOMDocument;

inline constexpr char16_t FeedNotReadableText[] = u"Feed not readable";
// Deeper than any feed; the parser refuses documents nested beyond it.
inline constexpr long MaxFeedElementDepth = 256;

// Parses one feed's text with the document object and appends one message
// per item that has a non-empty description, in document order: the link as
// written and the cleaned description. Never fails; text that does not parse,
// or whose entities would expand past the limit, adds nothing.
void ExtractItems(IXMLDOMDocument* document, std::u16string_view text, std::vector<FeedMessage>& passList);
