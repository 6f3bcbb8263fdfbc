/*
 * Turns an OPML subscription list into the feed addresses it names, or into words saying why it
 * cannot. ReadOpmlFile fetches the bytes, up to a size limit, and ReadOpmlBytes decodes them,
 * parses the text with MSXML and walks the outlines. Checks on the input stand before the step
 * they guard, so their order counts. Addresses come back in document order as written, repeats
 * included; MergeFeedAddresses is where they are checked and sorted out.
 */
#include "tools/tavrino-host/OpmlFile.h"
#include "feeds/formats/EntityExpansionLimit.h"
#include "feeds/store/FeedBody.h"
#include "feeds/reading/FeedDocument.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"
#include "text/FeedTextDecoder.h"
#include "tools/tavrino-host/WholeFile.h"
#include <msxml2.h>

namespace {

// Subscription lists are kilobytes; a file far larger is not one.
constexpr size_t LargestOpmlFile = 16 * 1024 * 1024;
// OPML nests folders of outlines a few levels deep.
constexpr long MaxOpmlElementDepth = 256;

// IXMLDOMElement of MSXML 3.
const IID IidXmlDomElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The error is the rest of a sentence, such as "is empty", meant to follow a subject like the
// file's name.
OpmlRead Failure(std::wstring error) {
    OpmlRead read;
    read.Error = std::move(error);
    return read;
}

std::wstring ParseErrorOf(IXMLDOMDocument* document) {
    ComPtr<IXMLDOMParseError> error;
    Bstr reason;
    long line = 0;
    if (SUCCEEDED(document->get_parseError(error.Put())) && error) {
        error->get_reason(reason.Put());
        error->get_line(&line);
    }
    std::wstring text(reason.View());
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    if (text.empty()) text = L"the parser gave no reason";
    return line > 0 ? text + L" (line " + std::to_wstring(line) + L")" : text;
}

}  // namespace

OpmlRead ReadOpmlFile(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    std::wstring error;
    if (!WholeFile::Read(path, LargestOpmlFile, bytes, error)) return Failure(L"cannot be read: " + error);
    return ReadOpmlBytes(bytes.data(), bytes.size());
}

OpmlRead ReadOpmlBytes(const unsigned char* bytes, size_t length) {
    if (length == 0) return Failure(L"is empty");
    // Decoded as a feed is: byte order mark, then the declared encoding.
    const FeedBody body(bytes, length);
    const std::u16string text = DecodeFeedText(body.Data(), body.Length());
    // Looks at the same decoded text the parser gets, and must come before loadXML, which would
    // already expand the entities.
    if (!EntityExpansionWithinLimit(text)) return Failure(L"declares entities that expand too far; it is not read");
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    if (!document) return Failure(L"cannot be read: the XML parser (MSXML 3) is not available");
    // Has to be set before loadXML, as the limit applies during parsing.
    LimitElementDepth(document.Get(), MaxOpmlElementDepth);
    const Bstr source(AsWide(text));
    if (!source) return Failure(L"cannot be read: out of memory");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed XML is answered with S_FALSE, which SUCCEEDED would let through, hence the
    // comparison with S_OK.
    if (document->loadXML(source.Get(), &loaded) != S_OK || loaded != VARIANT_TRUE)
        return Failure(L"is not well-formed XML: " + ParseErrorOf(document.Get()));
    ComPtr<IXMLDOMElement> root;
    Bstr rootName;
    if (document->get_documentElement(root.Put()) != S_OK || !root || FAILED(root->get_nodeName(rootName.Put())))
        return Failure(L"holds no XML element");
    // The comparison is case-sensitive, so <OPML> is refused. The name is cut to 64 characters to
    // keep the message short.
    if (rootName.View() != L"opml")
        return Failure(L"is no OPML file: its document element is <" + std::wstring(rootName.View().substr(0, 64)) + L">");

    OpmlRead read;
    // From here on the file counts as read: without any outline the result is Ok with no
    // addresses.
    read.Ok = true;
    const Bstr query(L"//outline"), attribute(L"xmlUrl");
    ComPtr<IXMLDOMNodeList> outlines;
    if (!query || !attribute || document->selectNodes(query.Get(), outlines.Put()) != S_OK || !outlines) return read;
    // Walked in order: a list that a pattern selected may find an item by its
    // index only by counting from the start.
    for (;;) {
        ComPtr<IXMLDOMNode> node;
        ComPtr<IXMLDOMElement> outline;
        if (outlines->nextNode(node.Put()) != S_OK || !node) break;
        if (FAILED(node.As(IidXmlDomElement, outline))) continue;
        Variant value;
        // An outline without xmlUrl is a folder or a note.
        if (outline->getAttribute(attribute.Get(), value.Put()) != S_OK || value.Get().vt != VT_BSTR) continue;
        const BSTR address = value.Get().bstrVal;
        // Copied now, because the variant's string lasts only for this turn of the loop. An empty
        // xmlUrl is still a string and is kept as an empty address.
        read.Addresses.emplace_back(AsUtf16(std::wstring_view(address, SysStringLen(address))));
    }
    return read;
}
