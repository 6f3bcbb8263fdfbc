#include "feeds/reading/ExtractItems.h"
#include "feeds/formats/DiscoverFeedLink.h"
#include "feeds/formats/ElementCeiling.h"
#include "feeds/formats/ParserBytes.h"
#include "feeds/formats/EntityExpansionLimit.h"
#include "feeds/formats/ExtractJsonFeed.h"
#include "feeds/reading/ChildElements.h"
#include "feeds/reading/NodeValueText.h"
#include "feeds/formats/ResolveUrl.h"
#include "text/DropScriptAndStyle.h"
#include "feeds/rules/StopScope.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"
#include "feeds/formats/ItemMessage.h"
#include <windows.h>
#include <msxml2.h>
#include <algorithm>
#include <optional>

namespace {

// IXMLDOMDocument2 of MSXML 3, for its second-level properties.
const IID IidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IidXmlDomElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

constexpr std::u16string_view AtomNamespace = u"http://www.w3.org/2005/Atom";
constexpr std::u16string_view RdfNamespace = u"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::u16string_view Rss1Namespace = u"http://purl.org/rss/1.0/";
// The prefixes of the namespace queries, bound explicitly: no parser has to
// match an unprefixed name against a default namespace.
constexpr wchar_t QueryNamespaces[] =
    L"xmlns:atom='http://www.w3.org/2005/Atom' xmlns:rss1='http://purl.org/rss/1.0/' "
    L"xmlns:dc='http://purl.org/dc/elements/1.1/'";

ComPtr<IXMLDOMDocument2> SecondLevel(IXMLDOMDocument* document) {
    ComPtr<IXMLDOMDocument2> document2;
    if (FAILED(document->QueryInterface(IidXmlDomDocument2, document2.PutVoid()))) return {};
    return document2;
}

void SetProperty(IXMLDOMDocument2* document, const wchar_t* name, const Variant& value) {
    const Bstr property(name);
    if (property) document->setProperty(property.Get(), value.Get());
}

void SetTextProperty(IXMLDOMDocument2* document, const wchar_t* name, const wchar_t* text) {
    Variant value;
    VARIANT* raw = value.Put();
    raw->bstrVal = SysAllocString(text);
    if (!raw->bstrVal) return;
    raw->vt = VT_BSTR;
    SetProperty(document, name, value);
}

// The parser must fetch nothing a feed names; its own internal subset stays usable.
void KeepParserLocal(IXMLDOMDocument* document) {
    document->put_resolveExternals(VARIANT_FALSE);
    const ComPtr<IXMLDOMDocument2> document2 = SecondLevel(document);
    if (!document2) return;
    Variant depth;
    VARIANT* raw = depth.Put();
    raw->vt = VT_I4;
    raw->lVal = MaxFeedElementDepth;
    SetProperty(document2.Get(), L"MaxElementDepth", depth);
}

// The queries of RSS as they always were (the parser's default language),
// or XPath with the namespace prefixes above.
void UseQueries(IXMLDOMDocument* document, bool namespaceQueries) {
    const ComPtr<IXMLDOMDocument2> document2 = SecondLevel(document);
    if (!document2) return;
    SetTextProperty(document2.Get(), L"SelectionLanguage", namespaceQueries ? L"XPath" : L"XSLPattern");
    if (namespaceQueries) SetTextProperty(document2.Get(), L"SelectionNamespaces", QueryNamespaces);
}

std::u16string FromBstr(const Bstr& text) { return std::u16string(AsUtf16(text.View())); }

// An attribute of an element node, when it has one (and it is text).
std::optional<std::u16string> Attribute(IXMLDOMNode* node, const wchar_t* name) {
    ComPtr<IXMLDOMElement> element;
    if (FAILED(node->QueryInterface(IidXmlDomElement, element.PutVoid())) || !element) return std::nullopt;
    const Bstr attribute(name);
    Variant value;
    if (!attribute || element->getAttribute(attribute.Get(), value.Put()) != S_OK || value.Get().vt != VT_BSTR)
        return std::nullopt;
    return std::u16string(AsUtf16(value.Get().bstrVal), SysStringLen(value.Get().bstrVal));
}

// The base URL in scope at a node: the feed's URL, then every xml:base from
// the root element down to the node itself.
std::u16string BaseInScope(IXMLDOMNode* node, std::u16string_view feedUrl) {
    std::vector<std::u16string> bases;
    for (ComPtr<IXMLDOMNode> at(node); at;) {
        DOMNodeType type = NODE_INVALID;
        if (FAILED(at->get_nodeType(&type)) || type != NODE_ELEMENT) break;
        if (std::optional<std::u16string> base = Attribute(at.Get(), L"xml:base")) bases.push_back(std::move(*base));
        ComPtr<IXMLDOMNode> parent;
        if (at->get_parentNode(parent.Put()) != S_OK) break;
        at = std::move(parent);
    }
    std::u16string base(feedUrl);
    for (auto it = bases.rbegin(); it != bases.rend(); ++it) base = ResolveUrl(base, *it);
    return base;
}

// The script and style elements of an XHTML construct, taken out of the document.
void RemoveScriptAndStyle(IXMLDOMNode* construct) {
    const Bstr query(L".//*[local-name()='script' or local-name()='style']");
    ComPtr<IXMLDOMNodeList> found;
    if (!query || construct->selectNodes(query.Get(), found.Put()) != S_OK || !found) return;
    for (;;) {
        ComPtr<IXMLDOMNode> node, parent, removed;
        if (found->nextNode(node.Put()) != S_OK || !node) break;
        if (node->get_parentNode(parent.Put()) == S_OK && parent) parent->removeChild(node.Get(), removed.Put());
    }
}

// The value of an Atom text construct, empty without one; of an HTML or
// XHTML one, without what its script and style elements hold.
std::u16string AtomText(IXMLDOMNode* construct) {
    if (!construct) return {};
    const std::optional<std::u16string> type = Attribute(construct, L"type");
    if (type == u"xhtml") RemoveScriptAndStyle(construct);
    std::u16string text = ElementValue(construct);
    if (type == u"html") DropScriptAndStyle(text);
    return text;
}

// The nodes the query finds on the document, as a blocking call; null when it found nothing or a stop came first.
ComPtr<IXMLDOMNodeList> Select(StopScope& scope, IXMLDOMDocument* document, const wchar_t* query, long& count) {
    count = 0;
    const Bstr text(query);
    ComPtr<IXMLDOMNodeList> list;
    HRESULT found = E_FAIL;
    if (!text || !scope.Blocking([&] { found = document->selectNodes(text.Get(), list.Put()); }) || found != S_OK ||
        !list || FAILED(list->get_length(&count)))
        return {};
    return list;
}

// The elements a query selects, in document order, and how many it found;
// the nodes a walk found instead when the text shows it found them all.
struct Found {
    std::vector<ComPtr<IXMLDOMNode>> nodes;
    long count = 0;
    bool selected = false;
};

Found Elements(StopScope& scope, IXMLDOMDocument* document, const wchar_t* query, const ChildName& name,
               std::optional<size_t> most) {
    Found found;
    if (most) {
        std::optional<std::vector<ComPtr<IXMLDOMNode>>> walked;
        if (!scope.Blocking([&] { walked = ElementsNamed(document, name, *most); })) return found;
        if (walked) {
            found.count = static_cast<long>(walked->size());
            found.nodes = std::move(*walked);
            found.selected = true;
            return found;
        }
    }
    const ComPtr<IXMLDOMNodeList> list = Select(scope, document, query, found.count);
    if (!list) return found;
    found.selected = true;
    found.nodes.reserve(static_cast<size_t>(found.count));
    for (long i = 0; i < found.count; ++i) {
        ComPtr<IXMLDOMNode> node;
        if (list->get_item(i, node.Put()) == S_OK && node) found.nodes.push_back(std::move(node));
    }
    return found;
}

// The children of one item of RSS that a message reads, by the names of one
// version, in the order of ItemChild; and the query of the channel's title.
enum ItemChild : size_t { ItemDescription, ItemTitle, ItemLink, ItemDate, ItemDcDate, ItemGuid, ItemChildren };
struct RssNames {
    const wchar_t* items;
    ChildName item;
    ChildName children[ItemChildren];
    ChildName channel, title;
};

constexpr std::u16string_view DcNamespace = u"http://purl.org/dc/elements/1.1/";
constexpr RssNames Rss2Names{
    L"//item",
    {u"item"},
    {{u"description"}, {u"title"}, {u"link"}, {u"pubDate"}, {u"dc:date"}, {u"guid"}},
    {u"channel"},
    {u"title"}};
constexpr RssNames Rss1Names{L"//rss1:item",
                             {u"item", Rss1Namespace},
                             {{u"description", Rss1Namespace},
                              {u"title", Rss1Namespace},
                              {u"link", Rss1Namespace},
                              {u"pubDate", Rss1Namespace},
                              {u"date", DcNamespace},
                              {u"guid", Rss1Namespace}},
                             {u"channel", Rss1Namespace},
                             {u"title", Rss1Namespace}};

// The items the query finds, by the rules of RSS: a non-empty description
// child makes a message, with the link child's value as it is; an item with
// a title and no description is kept for the headline modes. The number
// of items found.
long ReadItems(StopScope& scope, IXMLDOMDocument* document, const RssNames& names, std::optional<size_t> most,
               DocumentItems& found) {
    const Found items = Elements(scope, document, names.items, names.item, most);
    if (!items.selected) return 0;
    // The channel's title, as "//channel/title" would find it.
    const ComPtr<IXMLDOMNode> title = FirstChildOfNamed(document, names.channel, names.title);
    found.feedTitle = title ? ElementValue(title.Get()) : std::u16string();
    found.items.reserve(found.items.size() + items.nodes.size());
    for (const ComPtr<IXMLDOMNode>& item : items.nodes) {
        if (scope.StopRequested()) break;
        const ChildElements children(item.Get(), names.children);
        ItemFields fields;
        fields.description = children.Value(ItemDescription);
        fields.title = children.Value(ItemTitle);
        if (fields.description.empty() && fields.title.empty()) continue;
        fields.link = children.Value(ItemLink);
        fields.date = children.FirstValue({ItemDate, ItemDcDate});
        fields.identity = children.Value(ItemGuid);
        found.items.push_back(std::move(fields));
    }
    return items.count;
}

// The items of RSS as the scan of the text found them, taken instead of
// reading them from the tree: what ReadItems gives there, the number of
// items found. A stop ends the reading before the items as it would the walk.
long TakeScannedItems(StopScope& scope, ScannedRss& scanned, DocumentItems& found) {
    if (scope.StopRequested()) return 0;
    found.feedTitle = std::move(scanned.feedTitle);
    found.items = std::move(scanned.items);
    return static_cast<long>(scanned.count);
}

// The href of the first link whose rel is absent or alternate, resolved
// against the base in scope at that link; empty when none.
std::u16string AtomLink(const std::vector<ComPtr<IXMLDOMNode>>& links, std::u16string_view feedUrl) {
    for (const ComPtr<IXMLDOMNode>& link : links) {
        const std::optional<std::u16string> rel = Attribute(link.Get(), L"rel");
        if (rel && *rel != u"alternate" && *rel != u"http://www.iana.org/assignments/relation/alternate") continue;
        const std::optional<std::u16string> href = Attribute(link.Get(), L"href");
        if (!href) continue;
        return ResolveUrl(BaseInScope(link.Get(), feedUrl), *href);
    }
    return {};
}

// The children of an Atom entry that a message reads, in the order of EntryChild.
enum EntryChild : size_t { EntrySummary, EntryContent, EntryTitle, EntryPublished, EntryUpdated, EntryId };
constexpr ChildName AtomChildren[] = {{u"summary", AtomNamespace},   {u"content", AtomNamespace},
                                      {u"title", AtomNamespace},     {u"published", AtomNamespace},
                                      {u"updated", AtomNamespace},   {u"id", AtomNamespace}};
constexpr ChildName AtomLinkName{u"link", AtomNamespace};

// Every entry child of the root: the first non-empty of summary, content
// and title as its text, its alternate link as the link. The root is the
// Atom feed, so its own children are what "/atom:feed/atom:entry" and
// "/atom:feed/atom:title" select.
void ReadAtomEntries(StopScope& scope, IXMLDOMNode* root, std::u16string_view feedUrl, DocumentItems& found) {
    constexpr ChildName entryName{u"entry", AtomNamespace};
    std::optional<ChildElements> feed;
    if (!scope.Blocking([&] { feed.emplace(root, std::span(&AtomChildren[EntryTitle], 1), &entryName); })) return;
    found.feedTitle = feed->Value(0);
    found.titleStandsForText = true;
    found.items.reserve(feed->Every().size());
    for (const ComPtr<IXMLDOMNode>& entry : feed->Every()) {
        if (scope.StopRequested()) break;
        const ChildElements children(entry.Get(), AtomChildren, &AtomLinkName);
        ItemFields fields;
        for (const size_t place : {EntrySummary, EntryContent})
            if (fields.description = AtomText(children.First(place)); !fields.description.empty()) break;
        fields.title = AtomText(children.First(EntryTitle));
        if (fields.description.empty() && fields.title.empty()) continue;
        fields.link = AtomLink(children.Every(), feedUrl);
        // The age a reader asks for is the story's: its first publication, else its last change.
        fields.date = children.FirstValue({EntryPublished, EntryUpdated});
        fields.identity = children.Value(EntryId);
        found.items.push_back(std::move(fields));
    }
}

ParsePosition ErrorPosition(IXMLDOMDocument* document) {
    ParsePosition at;
    ComPtr<IXMLDOMParseError> error;
    if (document->get_parseError(error.Put()) != S_OK || !error) return at;
    error->get_line(&at.line);
    error->get_linepos(&at.column);
    return at;
}

void ReadPage(std::u16string_view text, std::u16string_view pageUrl, FeedReading& reading) {
    reading.format = FeedFormat::HtmlPage;
    reading.feedLink = DiscoverFeedLink(text, pageUrl);
}

// The document's root element: its local name and namespace.
struct RootName {
    std::u16string name, space;
};

RootName RootOf(IXMLDOMElement* root) {
    Bstr name, space;
    root->get_baseName(name.Put());
    root->get_namespaceURI(space.Put());
    return {FromBstr(name), FromBstr(space)};
}

}  // namespace

namespace {

// The bytes as an array the parser loads; null when it cannot be made.
std::unique_ptr<Variant> ByteArray(std::string_view bytes) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array) return {};
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return {};
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    SafeArrayUnaccessData(array);
    auto value = std::make_unique<Variant>();
    VARIANT* raw = value->Put();
    raw->vt = VT_ARRAY | VT_UI1;
    raw->parray = array;
    return value;
}

}  // namespace

DocumentText PrepareDocumentText(std::u16string_view text, std::string_view bytes, RssItemsFrom itemsFrom) {
    DocumentText source;
    source.text = text;
    source.withinLimit = EntityExpansionWithinLimit(text);
    if (!source.withinLimit) return source;
    if (!bytes.empty() && bytes.size() <= MAXLONG && ParserReadsBytesAsText(bytes, text))
        source.bytes = ByteArray(bytes);
    if (!source.bytes) source.copy = Bstr(AsWide(text));
    if (itemsFrom == RssItemsFrom::ScanWhereShown) source.scanned = ScanRssItems(text);
    // The counts bound walks of the parser's tree: after a scan only the RSS 1.0 walk can follow,
    // and only when the scan counted no item.
    if (!source.scanned) source.mostItems = MostElementsNamed(text, u"item", false);
    if (!source.scanned || source.scanned->count == 0) source.mostRss1Items = MostElementsNamed(text, u"item", true);
    return source;
}

DocumentItems ReadDocumentItems(StopScope& scope, IXMLDOMDocument* document, DocumentText& source,
                                std::u16string_view feedUrl) {
    DocumentItems found;
    FeedReading& reading = found.reading;
    const std::u16string_view text = source.text;
    // A large document takes long to parse; a stop may let the thread go
    // meanwhile, and everything used here is the caller's own.
    bool parsed = false;
    if (!source.withinLimit || (!source.copy && !source.bytes)) return found;
    if (!scope.Blocking([&] {
            KeepParserLocal(document);
            VARIANT_BOOL loaded = VARIANT_FALSE;
            if (source.bytes) {
                document->load(source.bytes->Get(), &loaded);
                // What does not load from the bytes is read from the text, so
                // that a refusal and its place are the text's own.
                if (loaded != VARIANT_TRUE) {
                    const Bstr copy(AsWide(text));
                    if (copy) document->loadXML(copy.Get(), &loaded);
                }
            } else {
                document->loadXML(source.copy.Get(), &loaded);  // a failed parse leaves the document empty
            }
            parsed = true;
        }) ||
        !parsed)
        return found;
    struct Empty {
        StopScope& scope;
        IXMLDOMDocument* document;
        // Freeing a large tree takes long too: it happens here, on the
        // worker's thread, even after a stop, rather than on the thread that
        // releases the document object last.
        ~Empty() {
            scope.Finishing([&] {
                const Bstr nothing(L"");
                VARIANT_BOOL loaded = VARIANT_FALSE;
                if (nothing) document->loadXML(nothing.Get(), &loaded);
            });
        }
    } empty{scope, document};

    ComPtr<IXMLDOMElement> rootElement;
    if (document->get_documentElement(rootElement.Put()) != S_OK || !rootElement) {
        if (LooksLikeHtmlPage(text)) {
            ReadPage(text, feedUrl, reading);
        } else {
            reading.malformed = true;
            reading.errorAt = ErrorPosition(document);
        }
        return found;
    }
    const RootName root = RootOf(rootElement.Get());
    if (root.name == u"feed" && root.space == AtomNamespace) {
        reading.format = FeedFormat::Atom;
        UseQueries(document, true);
        ReadAtomEntries(scope, rootElement.Get(), feedUrl, found);
    } else {
        UseQueries(document, false);
        const long items = source.scanned ? TakeScannedItems(scope, *source.scanned, found)
                                          : ReadItems(scope, document, Rss2Names, source.mostItems, found);
        const bool rdf = root.name == u"RDF" && root.space == RdfNamespace;
        if (rdf && items == 0 && !scope.StopRequested()) {
            UseQueries(document, true);
            ReadItems(scope, document, Rss1Names, source.mostRss1Items, found);
        }
        if (rdf) {
            reading.format = FeedFormat::Rss1;
        } else if (items > 0 || (root.name == u"rss" && root.space.empty())) {
            reading.format = FeedFormat::Rss;
        } else if (root.name == u"html") {
            ReadPage(text, feedUrl, reading);
        }
    }
    return found;
}

FeedReading AppendItemMessages(StopScope& scope, DocumentItems found, std::u16string_view feedUrl,
                               std::vector<FeedMessage>& passList) {
    FeedReading& reading = found.reading;
    if (found.items.empty()) return reading;
    // The items read before a stop still make their messages; many take a
    // while, and a stop may let the thread go meanwhile: all this is the caller's own.
    scope.Finishing([&] {
        const SharedText source = FeedSource(std::move(found.feedTitle), feedUrl);
        PatternMatchers matchers;
        for (ItemFields& item : found.items) {
            std::optional<FeedMessage> message = ItemMessage(std::move(item), found.titleStandsForText, source, matchers);
            if (!message) continue;
            reading.messages += Shown(*message, false);
            passList.push_back(std::move(*message));
        }
    });
    return reading;
}

bool ReadsWithDocument(std::u16string_view text) { return !StartsLikeJson(text); }

FeedReading ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                         std::u16string_view feedUrl, std::vector<FeedMessage>& passList) {
    if (StartsLikeJson(text)) {
        // No XML document begins with '{'. Sixteen megabytes take a while;
        // what the parse uses is the caller's own.
        FeedReading reading;
        std::vector<FeedMessage> found;
        if (!scope.Blocking([&] { reading = ExtractJsonFeed(text, feedUrl, found); }) || scope.StopRequested())
            return {};
        passList.insert(passList.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        return reading;
    }
    if (!document) return {};
    // A large text takes long to check and copy.
    DocumentText source;
    if (!scope.Blocking([&] { source = PrepareDocumentText(text); })) return {};
    return AppendItemMessages(scope, ReadDocumentItems(scope, document, source, feedUrl), feedUrl, passList);
}
