// The walk over an item's children finds, for every name, the node that the
// query of that name selects: in the default query language (names as
// written) and in XPath with bound prefixes (names in a namespace).
#include "feeds/reading/ChildElements.h"
#include "feeds/reading/FeedDocument.h"
#include "kit/Bstr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"
#include "tests/support/ComApartment.h"
#include <gtest/gtest.h>
#include <msxml2.h>

namespace {

// Checks the hand-written walks over a feed's XML tree against MSXML's own query engine, which
// serves as the oracle. Each case's text is loaded into a fresh document, the query language is
// chosen, and then the same names are looked up once by query and once by walk; both must agree on
// whether a node exists and on its value. The expected values therefore appear nowhere in the case
// tables. One fixture compares children of items, a second derived from it compares channel
// titles, and a separate test with fixed expectations covers the collecting of repeated children.
const IID IidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IidXmlDomElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The name becomes the last part of the generated test's name, so it must be unique within its
// table and hold only characters GoogleTest accepts there, such as letters and digits.
struct WalkCase {
    const char* name;
    const wchar_t* document;
};

// Every item has children a query would see differently from a careless walk:
// grandchildren, prefixes, namespaces, repeats, comments, text and CDATA.
const WalkCase Cases[] = {
    {"plain", L"<rss><channel><item><title>t</title><link>L</link><description>D</description></item></channel></rss>"},
    {"repeatedNamesTakeTheFirst",
     L"<rss><item><description></description><description>second</description><link>a</link><link>b</link></item></rss>"},
    {"grandchildrenDoNotCount",
     L"<rss><item><x><description>deep</description><link>deep</link></x><link>near</link></item></rss>"},
    {"prefixedNamesDoNotMatchPlainOnes",
     L"<rss xmlns:dc='http://purl.org/dc/elements/1.1/'><item><dc:description>dc</dc:description>"
     L"<description>plain</description></item></rss>"},
    {"commentsTextAndCdata",
     L"<rss><item> text <!-- c --><?pi x?><description><![CDATA[<b>c</b>]]></description>\n<link>l</link></item></rss>"},
    {"aDefaultNamespace",
     L"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/'>"
     L"<item><link>one</link><description>d</description></item></rdf:RDF>"},
    {"anotherPrefixForTheSameNamespace",
     L"<r:RDF xmlns:r='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:p='http://purl.org/rss/1.0/'>"
     L"<p:item><p:description>pd</p:description><description>none</description><p:link>pl</p:link></p:item></r:RDF>"},
    {"typedValues",
     L"<rss xmlns:dt='urn:schemas-microsoft-com:datatypes'><item><description dt:dt='int'>42</description>"
     L"<link dt:dt='bin.base64'>AAEC</link></item></rss>"},
    {"noChildren", L"<rss><item/></rss>"},
};

class ChildWalk : public testing::TestWithParam<WalkCase> {
protected:
    // The query properties are set after the load, as the reading sets them:
    // a load may reset them.
    void Load(const wchar_t* text, bool xpath) {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // For text that does not parse, loadXML returns S_FALSE, which is a success code;
        // comparing with S_OK exactly is what makes a malformed case fail here.
        ASSERT_EQ(document->loadXML(Bstr(text).Get(), &loaded), S_OK);
        ComPtr<IXMLDOMDocument2> second;
        ASSERT_HRESULT_SUCCEEDED(document->QueryInterface(IidXmlDomDocument2, second.PutVoid()));
        auto setText = [](Variant& value, const wchar_t* string) {
            VARIANT* raw = value.Put();
            // The type tag has to accompany the string: setProperty looks at bstrVal only when vt
            // says VT_BSTR.
            raw->vt = VT_BSTR;
            raw->bstrVal = SysAllocString(string);
        };
        Variant language, spaces;
        setText(language, xpath ? L"XPath" : L"XSLPattern");
        ASSERT_EQ(second->setProperty(Bstr(L"SelectionLanguage").Get(), language.Get()), S_OK);
        if (xpath) {
            // In XPath a name without a prefix matches only nodes in no namespace, so even a
            // default namespace needs a prefix in the query. The prefix is the query's own:
            // rss1:item finds both <item> under a default xmlns and <p:item>, as long as the URI
            // is the same.
            setText(spaces, L"xmlns:rss1='http://purl.org/rss/1.0/'");
            ASSERT_EQ(second->setProperty(Bstr(L"SelectionNamespaces").Get(), spaces.Get()), S_OK);
        }
    }

    // For each item, each name's value by the walk against the query's.
    void Compare(const wchar_t* itemQuery, std::initializer_list<std::pair<const wchar_t*, ChildName>> names) {
        ComPtr<IXMLDOMNodeList> items;
        long count = 0;
        ASSERT_EQ(document->selectNodes(Bstr(itemQuery).Get(), items.Put()), S_OK);
        ASSERT_HRESULT_SUCCEEDED(items->get_length(&count));
        std::vector<ChildName> childNames;
        // Keeps the order of the pairs, because the walk is asked for its results by position:
        // place 0 below belongs to the first pair, place 1 to the second.
        for (const auto& name : names) childNames.push_back(name.second);
        // A document without a matching item leaves nothing to compare: "plain" has no item in the
        // RSS 1.0 namespace, so its XPath run makes no passes here.
        for (long i = 0; i < count; ++i) {
            ComPtr<IXMLDOMNode> item;
            ASSERT_EQ(items->get_item(i, item.Put()), S_OK);
            const ChildElements walk(item.Get(), childNames);
            size_t place = 0;
            for (const auto& name : names) {
                ComPtr<IXMLDOMNode> selected;
                // No match is S_FALSE with a null node, again a success code, so both the exact
                // result and the pointer are looked at.
                const bool found = item->selectSingleNode(Bstr(name.first).Get(), selected.Put()) == S_OK && selected;
                EXPECT_EQ(walk.First(place) != nullptr, found) << name.first << " of item " << i;
                // An absent child and an empty one both give an empty value; the check of First
                // above tells them apart. In "repeatedNamesTakeTheFirst" the first description is
                // empty, so the value must be empty and not "second".
                EXPECT_EQ(walk.Value(place), found ? ElementValue(selected.Get()) : std::u16string())
                    << name.first << " of item " << i;
                ++place;
            }
        }
    }

    // Must stay declared before the document: members are built in order and destroyed in reverse,
    // so the document is created inside the apartment and released before it ends.
    ComApartment apartment;
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
};

}  // namespace

// The prefix is part of the name here: dc:description is looked up as one whole name with no
// namespace given, and a plain description must not find it.
TEST_P(ChildWalk, FindsWhatTheQueriesOfPlainNamesFind) {
    Load(GetParam().document, false);
    Compare(L"//item", {{L"description", {u"description"}}, {L"link", {u"link"}}, {L"dc:description", {u"dc:description"}}});
}

// Matching goes by local name and URI. In "anotherPrefixForTheSameNamespace" the result is "pd"
// from p:description, while the unprefixed description, which is in no namespace, is passed over.
TEST_P(ChildWalk, FindsWhatTheQueriesOfNamesInANamespaceFind) {
    Load(GetParam().document, true);
    constexpr std::u16string_view rss1 = u"http://purl.org/rss/1.0/";
    Compare(L"//rss1:item", {{L"rss1:description", {u"description", rss1}}, {L"rss1:link", {u"link", rss1}}});
}

INSTANTIATE_TEST_SUITE_P(Items, ChildWalk, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

TEST(ChildWalkEvery, CollectsEveryChildOfTheNameInDocumentOrder) {
    ComApartment apartment;
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_EQ(document->loadXML(Bstr(L"<feed xmlns='http://www.w3.org/2005/Atom' xmlns:o='urn:o'><entry>"
                                     L"<link href='1'/><title>t</title><o:link href='x'/><link href='2'/></entry></feed>")
                                    .Get(),
                                &loaded),
              S_OK);
    ComPtr<IXMLDOMElement> root;
    ASSERT_EQ(document->get_documentElement(root.Put()), S_OK);
    ComPtr<IXMLDOMNode> entry;
    // The text has nothing between <feed> and <entry>, so the first child is the entry itself;
    // white space added there could put a text node in its place.
    ASSERT_EQ(root->get_firstChild(entry.Put()), S_OK);
    constexpr std::u16string_view atom = u"http://www.w3.org/2005/Atom";
    const ChildName title[] = {{u"title", atom}};
    const ChildName link{u"link", atom};
    // The titles are found by position, while the separately passed link name is the one whose
    // children are all collected.
    const ChildElements walk(entry.Get(), title, &link);
    EXPECT_EQ(walk.Value(0), u"t");
    // Two of the three links count, since o:link has the same local name but another namespace.
    // The size is asserted, not merely expected, because the next step indexes element 1.
    ASSERT_EQ(walk.Every().size(), 2u);
    Variant href;
    ComPtr<IXMLDOMElement> second;
    ASSERT_HRESULT_SUCCEEDED(walk.Every()[1]->QueryInterface(IidXmlDomElement, second.PutVoid()));
    ASSERT_EQ(second->getAttribute(Bstr(L"href").Get(), href.Put()), S_OK);
    // The value 2 at index 1 shows document order; the reverse order would give 1.
    EXPECT_EQ(std::wstring(href.Get().bstrVal), L"2");
}

namespace {

// Documents where the first channel title in document order is easy to miss:
// after the items, in a nested channel that comes first, under a channel
// without one, prefixed, in a namespace, deeper than a child, or absent.
const WalkCase ChannelTitles[] = {
    {"first", L"<rss><channel><title>T</title><item><title>i</title></item></channel></rss>"},
    {"afterTheItems", L"<rss><channel><item><title>i</title></item><title>late</title></channel></rss>"},
    {"aNestedChannelFirst",
     L"<rss><channel><item><channel><title>nested</title></channel></item><title>outer</title></channel></rss>"},
    {"aChannelWithoutOneFirst", L"<rss><channel><link>l</link></channel><channel><title>second</title></channel></rss>"},
    {"grandchildrenDoNotCount", L"<rss><channel><x><title>deep</title></x></channel><channel><title>t</title></channel></rss>"},
    {"prefixed",
     L"<rss xmlns:p='http://purl.org/rss/1.0/'><p:channel><title>a</title><p:title>pt</p:title></p:channel></rss>"},
    {"aDefaultNamespace",
     L"<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/'>"
     L"<channel><title>rss1</title></channel></rdf:RDF>"},
    {"emptyTitle", L"<rss><channel><title/></channel><channel><title>second</title></channel></rss>"},
    {"none", L"<rss><item><title>i</title></item></rss>"},
};

// Reuses the loading and the document of the base. Its Compare hides the inherited one, and the
// base's tests do not run for this suite.
class ChannelTitleWalk : public ChildWalk {
protected:
    void Compare(const wchar_t* query, const ChildName& parent, const ChildName& child) {
        ComPtr<IXMLDOMNode> selected;
        const bool found = document->selectSingleNode(Bstr(query).Get(), selected.Put()) == S_OK && selected;
        // The walk starts at the document and must pick the title that comes first in document
        // order, at whatever depth its channel lies: for "aNestedChannelFirst" that is "nested",
        // although the outer channel opens earlier.
        const ComPtr<IXMLDOMNode> walked = FirstChildOfNamed(document.Get(), parent, child);
        // Has to end the comparison on a mismatch, so that the values below are read only when
        // both nodes exist.
        ASSERT_EQ(walked.Get() != nullptr, found) << query;
        // Compares text rather than node identity, which suffices because the titles within any
        // one document differ; "emptyTitle" expects the empty first title, not "second".
        if (found) EXPECT_EQ(ElementValue(walked.Get()), ElementValue(selected.Get())) << query;
    }
};

}  // namespace

TEST_P(ChannelTitleWalk, FindsWhatTheQueryOfPlainNamesFinds) {
    Load(GetParam().document, false);
    Compare(L"//channel/title", {u"channel"}, {u"title"});
}

// For "prefixed" the answer is "pt": the plain title "a" comes first in the same channel but is in
// no namespace.
TEST_P(ChannelTitleWalk, FindsWhatTheQueryOfNamesInANamespaceFinds) {
    Load(GetParam().document, true);
    constexpr std::u16string_view rss1 = u"http://purl.org/rss/1.0/";
    Compare(L"//rss1:channel/rss1:title", {u"channel", rss1}, {u"title", rss1});
}

// A derived fixture does not inherit the base's instantiation, so this suite needs its own, with
// its own table.
INSTANTIATE_TEST_SUITE_P(Documents, ChannelTitleWalk, testing::ValuesIn(ChannelTitles),
                         [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });
