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

}  // namespace

void ExtractItems(StopScope& scope, IXMLDOMDocument* document, std::u16string_view text,
                  std::vector<FeedMessage>& passList) {
    if (!document) return;
    const Bstr items(L"//item"), description(L"description"), link(L"link");
    if (!items || !description || !link) return;
    // A large document takes long to check, copy and parse; a stop may let the
    // thread go meanwhile, and everything used here is the caller's own.
    bool parsed = false;
    if (!scope.Blocking([&] {
            if (!EntityExpansionWithinLimit(text)) return;
            const Bstr source(AsWide(text));
            if (!source) return;
            KeepParserLocal(document);
            VARIANT_BOOL loaded = VARIANT_FALSE;
            document->loadXML(source.Get(), &loaded);  // a failed parse leaves the document empty
            parsed = true;
        }) ||
        !parsed)
        return;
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

    ComPtr<IXMLDOMNodeList> list;
    HRESULT found = E_FAIL;
    if (!scope.Blocking([&] { found = document->selectNodes(items.Get(), list.Put()); }) || found != S_OK || !list)
        return;
    long count = 0;
    if (FAILED(list->get_length(&count))) return;
    for (long i = 0; i < count && !scope.StopRequested(); ++i) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.Put()) != S_OK || !item) continue;
        std::u16string message = ChildValue(item.Get(), description);
        if (message.empty()) continue;
        CleanFeedText(message);
        passList.push_back({SharedText(ChildValue(item.Get(), link)), SharedText(MessageText(std::move(message)))});
    }
}
