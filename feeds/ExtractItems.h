#pragma once
#include "feeds/FeedMessage.h"
#include "feeds/MessageText.h"
#include <string_view>
#include <vector>

class StopScope;
struct IXMLDOMDocument;

// Deeper than any feed; the parser refuses documents nested beyond it.
inline constexpr long MaxFeedElementDepth = 256;

// Parses one feed's text with the document object and appends one message
// per item that has a non-empty description, in document order: the link as
// written and the cleaned description, as MessageText shows it. Text that does not parse, or whose
// entities would expand past the limit, adds nothing. The parse and the item
// query are blocking calls of the scope, and the item loop ends at a stop; the
// parsed document is emptied again before it returns, also after a stop.
void ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                  std::vector<FeedMessage>& passList);
