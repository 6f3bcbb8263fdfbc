#pragma once
#include "kit/Bstr.h"
#include "kit/Variant.h"
#include <memory>
#include "feeds/store/FeedMessage.h"
#include "feeds/formats/ElementCeiling.h"
#include "feeds/formats/FeedReading.h"
#include "feeds/formats/ItemMessage.h"
#include "feeds/formats/RssItemScan.h"
#include <optional>
#include <string_view>
#include <vector>

class StopScope;
struct IXMLDOMDocument;

// The one place that decides what a feed's text is and reads it: a JSON
// Feed (text that begins with '{'), else an XML document parsed with the
// document object: Atom (root feed in the Atom namespace), else the items
// named item anywhere (RSS; one message per item with a non-empty
// description: the link as written and the cleaned description), else, when
// the root is rdf:RDF and no item matched, the items of the RSS 1.0
// namespace by the same rules. An HTML page yields no messages but its feed
// link. Links of Atom and JSON Feed resolve against feedUrl (the address
// that answered the body). Messages are appended in document order; text
// that does not parse, or whose entities would expand past the limit, adds
// nothing. The parse and the queries are blocking calls of the scope, the
// item loops end at a stop, and the parsed document is emptied again before
// it returns, also after a stop.
FeedReading ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                         std::u16string_view feedUrl, std::vector<FeedMessage>& passList);

// ExtractItems in its two parts, so that the document object is held only
// for the first: true when the text is read with the document (not JSON).
bool ReadsWithDocument(std::u16string_view text);
// What the document gives of an XML text: the reading so far, the feed's
// title and each item's fields as written, in document order.
struct DocumentItems {
    FeedReading reading;
    std::u16string feedTitle;
    // Atom: an entry with a title alone shows it as its text.
    bool titleStandsForText = false;
    std::vector<ItemFields> items;
};
// What the first part needs of the text, made before it takes the document:
// whether its entities stay within the limit, what the parser reads (the
// bytes the text was decoded from, when the parser provably reads them as
// this very text, else a copy of the text); the items of RSS as the text
// alone shows them, where it shows them exactly as the parser's tree would
// give them; and, for the walks of the tree that may follow, the most items
// of RSS its start tags allow (by name as written, and by local name for
// RSS 1.0).
struct DocumentText {
    std::u16string_view text;
    bool withinLimit = false;
    Bstr copy;
    std::unique_ptr<Variant> bytes;
    std::optional<size_t> mostItems, mostRss1Items;
    std::optional<ScannedRss> scanned;
};
// Where the reading takes the items of RSS from: the scan of the text
// wherever it shows them, or always the parser's tree (to compare with it).
enum class RssItemsFrom { ScanWhereShown, Tree };
DocumentText PrepareDocumentText(std::u16string_view text, std::string_view bytes = {},
                                 RssItemsFrom itemsFrom = RssItemsFrom::ScanWhereShown);
// The parser decides whether the text is a document, its errors and
// its root; the items of RSS come from source.scanned when it is set (taken
// out of it), else from the tree.
DocumentItems ReadDocumentItems(StopScope& scope, IXMLDOMDocument* document, DocumentText& source,
                                std::u16string_view feedUrl);
// The items' messages appended in order (no document needed); the whole reading.
FeedReading AppendItemMessages(StopScope& scope, DocumentItems found, std::u16string_view feedUrl,
                               std::vector<FeedMessage>& passList);
