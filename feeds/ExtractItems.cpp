#include "feeds/ExtractItems.h"
#include "feeds/NodeValueText.h"
#include "feeds/EntityExpansionLimit.h"
#include "feeds/StopScope.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"
#include "text/CleanFeedText.h"
#include <windows.h>
#include <msxml2.h>

namespace {

// IXMLDOMDocument2 of MSXML 3, for its second-level properties.
const IID IidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The parser must fetch nothing a feed names; its own internal subset stays usable.
void KeepParserLocal(IXMLDOMDocument* document) {
    document->put_resolveExternals(VARIANT_FALSE);
    ComPtr<IXMLDOMDocument2> document2;
    if (FAILED(document->QueryInterface(IidXmlDomDocument2, document2.PutVoid())) || !document2) return;
    const Bstr name(L"MaxElementDepth");
    VARIANT depth;
    VariantInit(&depth);
    depth.vt = VT_I4;
    depth.lVal = MaxFeedElementDepth;
    if (name) document2->setProperty(name.Get(), depth);
}

// The value of the first child element of that name, or empty.
std::u16string ChildValue(IXMLDOMNode* item, const Bstr& query) {
    ComPtr<IXMLDOMNode> child;
    if (item->selectSingleNode(query.Get(), child.Put()) != S_OK || !child) return {};
    Variant value;
    if (FAILED(child->get_nodeTypedValue(value.Put()))) return {};
    return NodeValueText(value.Get());
}

// Text that an HTML page begins with, after white space.
bool LooksLikeHtml(std::u16string_view text) {
    const size_t start = text.find_first_not_of(u" \t\r\n\xFEFF");
    if (start == std::u16string_view::npos) return false;
    std::u16string head;
    for (char16_t c : text.substr(start, 14)) head += c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    return head.rfind(u"<!doctype html", 0) == 0 || head.rfind(u"<html", 0) == 0;
}

// Where the parser stopped, for a text that did not load (Wine's parser
// does not say; Windows' does).
FeedOutcome ParseFailure(IXMLDOMDocument* document, std::u16string_view text) {
    if (LooksLikeHtml(text)) return FeedOutcome::Of(FeedOutcomeKind::NotAFeed);
    ComPtr<IXMLDOMParseError> error;
    long line = 0, column = 0;
    if (SUCCEEDED(document->get_parseError(error.Put())) && error) {
        error->get_line(&line);
        error->get_linepos(&column);
    }
    return FeedOutcome::Malformed(line > 0 ? static_cast<uint32_t>(line) : 0, column > 0 ? static_cast<uint32_t>(column) : 0);
}

// The format a parsed document declares, from its root element; empty for
// one that is not a feed this reader knows.
std::u16string FeedFormat(IXMLDOMDocument* document) {
    ComPtr<IXMLDOMElement> root;
    if (document->get_documentElement(root.Put()) != S_OK || !root) return {};
    Bstr name;
    if (FAILED(root->get_nodeName(name.Put())) || !name) return {};
    const std::u16string_view rootName = AsUtf16(name.View());
    if (rootName == u"rdf:RDF") return u"RSS 1.0";
    if (rootName != u"rss") return {};
    const Bstr versionName(L"version");
    Variant version;
    if (!versionName || root->getAttribute(versionName.Get(), version.Put()) != S_OK || version.Get().vt != VT_BSTR)
        return u"RSS";
    const BSTR given = version.Get().bstrVal;
    if (SysStringLen(given) == 0) return u"RSS";
    return u"RSS " + std::u16string(AsUtf16(std::wstring_view(given, SysStringLen(given))));
}

}  // namespace

FeedOutcome ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                         std::vector<FeedMessage>& passList) {
    const FeedOutcome noItems = FeedOutcome::Of(FeedOutcomeKind::NoUsableItems);
    if (!document) return noItems;
    const Bstr items(L"//item"), description(L"description"), link(L"link");
    if (!items || !description || !link) return FeedOutcome::Of(FeedOutcomeKind::TooLarge);
    // A large document takes long to check, copy and parse; a stop may let the
    // thread go meanwhile, and everything used here is the caller's own.
    bool parsed = false;
    FeedOutcome outcome = noItems;
    if (!scope.Blocking([&] {
            if (!EntityExpansionWithinLimit(text)) {
                outcome = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
                return;
            }
            const Bstr source(AsWide(text));
            if (!source) {
                outcome = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
                return;
            }
            KeepParserLocal(document);
            VARIANT_BOOL loaded = VARIANT_FALSE;
            document->loadXML(source.Get(), &loaded);  // a failed parse leaves the document empty
            if (loaded != VARIANT_TRUE) outcome = ParseFailure(document, text);
            parsed = true;
        }) ||
        !parsed)
        return outcome;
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

    if (outcome.kind != FeedOutcomeKind::NoUsableItems) return outcome;
    // Items count wherever they stand; a document that is no feed and has none is not a feed.
    const std::u16string format = FeedFormat(document);
    const FeedOutcome none = format.empty() ? FeedOutcome::Of(FeedOutcomeKind::NotAFeed) : noItems;
    ComPtr<IXMLDOMNodeList> list;
    HRESULT found = E_FAIL;
    if (!scope.Blocking([&] { found = document->selectNodes(items.Get(), list.Put()); }) || found != S_OK || !list)
        return none;
    long count = 0;
    if (FAILED(list->get_length(&count)) || count == 0) return none;
    const size_t before = passList.size();
    for (long i = 0; i < count && !scope.StopRequested(); ++i) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.Put()) != S_OK || !item) continue;
        std::u16string message = ChildValue(item.Get(), description);
        if (message.empty()) continue;
        CleanFeedText(message);
        if (message.empty()) message = FeedNotReadableText;
        passList.push_back({SharedText(ChildValue(item.Get(), link)), SharedText(message)});
    }
    if (passList.size() == before) return noItems;
    FeedOutcome read = FeedOutcome::Of(FeedOutcomeKind::Read);
    read.format = format;
    return read;
}
