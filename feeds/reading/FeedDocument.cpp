#include "feeds/reading/FeedDocument.h"
#include "kit/Bstr.h"
#include <msxml2.h>

namespace {
// DOMDocument of MSXML 3 and its IXMLDOMDocument interface.
const CLSID ClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// IXMLDOMDocument2, for its second-level properties.
const IID IidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
}  // namespace

ComPtr<IXMLDOMDocument> CreateFeedDocument() {
    ComPtr<IXMLDOMDocument> document;
    if (FAILED(CoCreateInstance(ClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, IidXmlDomDocument,
                                document.PutVoid())) ||
        !document)
        return {};
    document->put_validateOnParse(VARIANT_TRUE);
    document->put_async(VARIANT_FALSE);
    // A feed must not make the parser fetch files or URLs it names.
    document->put_resolveExternals(VARIANT_FALSE);
    return document;
}

void LimitElementDepth(IXMLDOMDocument* document, long depth) {
    ComPtr<IXMLDOMDocument2> document2;
    if (FAILED(document->QueryInterface(IidXmlDomDocument2, document2.PutVoid())) || !document2) return;
    const Bstr name(L"MaxElementDepth");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = depth;
    if (name) document2->setProperty(name.Get(), value);
}
