// What the scan of an RSS text gives, it gives exactly as the parser's tree
// does: each document is read both ways, the tree read from the text and
// from its bytes, and wherever the scan answers, its items (every field),
// their number and the channel's title are the tree's.
#include "bench/BenchFeed.h"
#include "feeds/formats/ElementCeiling.h"
#include "feeds/formats/RssItemScan.h"
#include "feeds/reading/ChildElements.h"
#include "feeds/reading/ExtractItems.h"
#include "feeds/reading/FeedDocument.h"
#include "kit/Bstr.h"
#include "kit/Variant.h"
#include "platform/WideText.h"
#include "tests/feeds/EntityCases.h"
#include "tests/support/ComApartment.h"
#include "tests/support/WorkerControlStandIn.h"
#include "text/FeedTextDecoder.h"
#include "text/Utf8Text.h"
#include <gtest/gtest.h>
#include <msxml2.h>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// ItemCount needs this interface because setProperty belongs to IXMLDOMDocument2, not to the
// IXMLDOMDocument that the fixture holds.
const IID IidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// Puts the items after a channel title in a document declared as utf-8, which agrees with the
// ToUtf8 bytes that TreeReading offers. Rows about the root, namespaces or the place of the title
// write out their whole document instead.
std::u16string Rss(std::u16string_view items) {
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Feed</title>" +
           std::u16string(items) + u"</channel></rss>";
}

// The length is passed along with the pointer, so a zero byte inside the body does not shorten it.
std::u16string Decoded(const std::string& bytes) {
    return DecodeFeedText(reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size());
}

struct ProofCase {
    const char* name;
    std::u16string document;
    // Whether ScanRssItems must answer. A false row asks for a refusal, so no items are compared
    // for it, but its document must still load in the parser.
    bool scanned;
};

// Many rows come in pairs around one rule, so that both sides of the limit are held: inner white
// space is scanned while the same white space at an end of a value is refused, and U+00A0 at the
// ends is scanned because it is not XML white space.
std::vector<ProofCase> ProofCases() {
    return {
        {"plain",
         Rss(u"<item><title>T</title><link>http://a.test/1?a=1&amp;b=2</link><description>D</description>"
             u"<pubDate>Mon, 04 Jan 2027 10:00:00 GMT</pubDate><guid isPermaLink=\"false\">tag:a.test,2027:1</guid></item>"),
         true},
        {"entitiesAndReferences",
         Rss(u"<item><title>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</title>"
             u"<description>&#65;&#x42;&#233;&#x1F600;\U0001F601 &#x4E2D;&#9;&#10;x</description></item>"),
         true},
        {"cdata", Rss(u"<item><description><![CDATA[<b>bold</b> & more]]></description></item>"), true},
        {"emptyCdata", Rss(u"<item><title><![CDATA[]]></title><description>d</description></item>"), true},
        {"cdataWithSpaceAtTheStart", Rss(u"<item><description><![CDATA[ x]]></description></item>"), false},
        {"cdataWithLineFeedAtTheEnd", Rss(u"<item><description><![CDATA[x\n]]></description></item>"), false},
        {"leadingSpaces", Rss(u"<item><title>  t</title></item>"), false},
        {"trailingLineFeed", Rss(u"<item><title>t\n</title></item>"), false},
        {"spaceReferenceAtTheStart", Rss(u"<item><title>&#32;t</title></item>"), false},
        {"whiteSpaceOnly", Rss(u"<item><title> \n </title></item>"), false},
        {"innerWhiteSpace", Rss(u"<item><title>a  b\tc</title><description>one\n\ntwo\n  three</description></item>"),
         true},
        {"otherSpacesAtTheEnds", Rss(u"<item><title>\u00A0t\u3000</title><description>\u2028d\u0085</description></item>"),
         true},
        {"literalCarriageReturn", Rss(u"<item><description>a\r\nb</description></item>"), false},
        {"carriageReturnReference", Rss(u"<item><description>a&#13;b</description></item>"), false},
        {"cdataThenText", Rss(u"<item><description><![CDATA[a]]>b</description></item>"), false},
        {"textThenCdata", Rss(u"<item><description>a<![CDATA[b]]></description></item>"), false},
        {"childElementInside", Rss(u"<item><description>a<b>c</b></description></item>"), false},
        {"commentInside", Rss(u"<item><description>a<!-- c -->b</description></item>"), false},
        {"instructionInside", Rss(u"<item><description>a<?p x?>b</description></item>"), false},
        {"emptyAndSelfClosing",
         Rss(u"<item><title/><description></description></item><item/>"
             u"<item><title>t</title><link/><guid></guid><pubDate/></item>"),
         true},
        {"quotedMarkupInAttributes",
         Rss(u"<item a='x>y' b=\"/>\" c = 'q\"'><title q='>'>t</title><link\nrel=\"a/b\">http://a.test/</link ></item>"),
         true},
        {"itemInAComment", Rss(u"<!-- <item><title>no</title></item> --><item><title>t</title></item>"), true},
        {"itemInCdata", Rss(u"<description><![CDATA[<item><title>no</title></item>]]></description><item><title>t</title></item>"),
         true},
        {"nestedItems", Rss(u"<item><title>a</title><item><title>b</title></item></item>"), false},
        {"itemsAtOtherDepths",
         u"<rss><item><title>top</title></item><channel><x><y><item><title>deep</title></item></y></x></channel>"
         u"<item><description>last</description></item></rss>",
         true},
        {"anItemAsTheRoot", u"<item><title>t</title><description>d</description></item>", true},
        {"titlesOfItemsAndOfTheChannel",
         u"<rss><channel><item><title>t</title><x><title>deep</title></x></item><title>Late</title></channel></rss>",
         true},
        {"aChannelInsideAnItem",
         u"<rss><channel><item><channel><title>Inner</title></channel><title>t</title></item><title>Outer</title>"
         u"</channel></rss>",
         true},
        {"noChannelTitle", u"<rss><a:channel xmlns:a='http://a.test/'><title>no</title><item><title>t</title></item>"
                           u"</a:channel></rss>",
         true},
        {"emptyPubDateThenDcDate",
         u"<rss xmlns:dc='http://purl.org/dc/elements/1.1/'><channel><item><title>t</title><pubDate></pubDate>"
         u"<dc:date>2027-01-04T10:00:00Z</dc:date><pubDate>second</pubDate></item>"
         u"<item><title>u</title><dc:date>D</dc:date><pubDate>P</pubDate></item></channel></rss>",
         true},
        {"repeatedChildrenTakeTheFirst",
         Rss(u"<item><description>one</description><description>two<b>x</b></description><link>l1</link>"
             u"<link> l2 </link></item>"),
         true},
        {"guidAndLinkWithInnerSpace", Rss(u"<item><title>t</title><guid>a b</guid></item>"), false},
        {"linkWithALineFeed", Rss(u"<item><title>t</title><link>http://a.test/\nx</link></item>"), false},
        {"prefixedNames",
         u"<rss xmlns:a='http://a.test/'><channel><title>F</title><a:item><title>no</title></a:item>"
         u"<item><a:title>no</a:title><title>t</title><a:description>no</a:description></item></channel></rss>",
         true},
        {"aDefaultNamespaceOnTheRoot",
         u"<rss xmlns='http://backend.userland.com/rss2'><channel><title>F</title><item><title>t</title>"
         u"<description>d</description></item></channel></rss>",
         true},
        {"aDefaultNamespaceAndAnItemInAComment",
         u"<rss xmlns='http://backend.userland.com/rss2'><channel><!-- <item> --><item><title>t</title></item>"
         u"<description><![CDATA[<item>]]></description><item><title>u</title></item></channel></rss>",
         true},
        {"nonAsciiNames", u"<rss><channel><item><title>\u0442</title><\u043E\u043F>x</\u043E\u043F></item></channel></rss>",
         true},
        {"spacePreserved", Rss(u"<item xml:space='preserve'><title>t</title></item>"), false},
        {"typedValue",
         u"<rss xmlns:dt='urn:schemas-microsoft-com:datatypes'><channel><item><description dt:dt='int'>042</description>"
         u"</item></channel></rss>",
         false},
        {"typedValueInCapitals",
         u"<rss xmlns:dt='URN:SCHEMAS-MICROSOFT-COM:DATATYPES'><channel><item><description dt:dt='int'>042</description>"
         u"<title dt:dt='boolean'>1</title></item></channel></rss>",
         false},
        {"typedValueInTheOlderNamespace",
         u"<rss xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'><channel><item><description dt:dt='int'>042"
         u"</description></item></channel></rss>",
         false},
        // The parser's document ends at a null character; what follows it is none of its items.
        {"aNullAfterTheRoot",
         u"<rss><channel><item><title>t</title></item></channel></rss>" + std::u16string(1, u'\0') +
             u"<channel><title>Z</title></channel><item><title>x</title></item>",
         false},
        // The parser drops a prefix that no declaration binds: these names are not the ones written.
        {"undeclaredPrefixes",
         u"<rss><x:channel><title>Z</title></x:channel><channel><x:item><title>x</title></x:item><item>"
         u"<dc:date>d</dc:date><x:title>y</x:title><title>t</title></item></channel></rss>",
         false},
        {"aPrefixDeclaredOnlyOnAnEarlierItem",
         u"<rss><channel><item xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:date>x</dc:date><title>t</title></item>"
         u"<item><dc:date>y</dc:date><title>u</title></item></channel></rss>",
         false},
        {"prefixesDeclaredOnTheElementAndAbove",
         u"<rss xmlns:a='http://a.test/'><channel><item><dc:date xmlns:dc='http://purl.org/dc/elements/1.1/'>x</dc:date>"
         u"<a:title>no</a:title><title>t</title></item><xml:title>no</xml:title></channel></rss>",
         true},
        {"documentType", u"<!DOCTYPE rss><rss><channel><item><title>t</title></item></channel></rss>", false},
        {"documentTypeWithAnEntity",
         u"<?xml version='1.0'?><!DOCTYPE rss [<!ENTITY e 'x'>]><rss><channel><item><title>&e;</title></item>"
         u"</channel></rss>",
         false},
        {"theBenchmarksFeed", Decoded(BenchFeed(0, 50)), true},
    };
}

// What the parser's side gives for one text. The count is of item elements and may exceed the size
// of items: emptyAndSelfClosing has three item elements, but only the last has a title or
// description to list.
struct Tree {
    std::u16string feedTitle;
    size_t count = 0;
    std::vector<ItemFields> items;
};

// Turns an item into plain strings, so that one EXPECT_EQ compares the fields together and prints
// them when they differ. The flag becomes the last string, html or empty, so items that differ in
// it alone are unequal too.
std::vector<std::u16string> Shown(const ItemFields& item) {
    return {item.description, item.title, item.link, item.date, item.identity, item.htmlDescription ? u"html" : u""};
}

// Holds one parser document that the methods load again and again. A method must therefore load
// the text it needs and not count on what an earlier call left there.
class RssItemScanProof : public testing::Test {
protected:
    // The reading of the tree, as the reader does it, from the text or its bytes.
    Tree TreeReading(std::u16string_view text, bool fromBytes) {
        // A named local, because PrepareDocumentText gets only a view of these bytes and they have
        // to outlive the reading of source below.
        const std::string bytes = ToUtf8(text);
        // An empty view offers no bytes, which leaves the text as the only source.
        // RssItemsFrom::Tree asks for the items of the tree; without it the scan could end up
        // being compared with itself.
        DocumentText source = PrepareDocumentText(text, fromBytes ? std::string_view(bytes) : std::string_view(),
                                                  RssItemsFrom::Tree);
        DocumentItems found = ReadDocumentItems(control, document.Get(), source, u"");
        // ItemCount loads the text into the same document again, so it has to come after
        // ReadDocumentItems has returned. The count is taken from the text even when the items
        // were read from the bytes.
        Tree tree{std::move(found.feedTitle), ItemCount(text), std::move(found.items)};
        return tree;
    }

    // How many items the reading finds: its walk where the text's start
    // tags show it finds them all, else the query.
    size_t ItemCount(std::u16string_view text) {
        // The load is checked as well as used: tests call ItemCount for its expectations alone, to
        // show that a document is well formed. loadXML reports a parse error through its result
        // and the flag, not by throwing.
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_EQ(document->loadXML(Bstr(AsWide(text)).Get(), &loaded), S_OK);
        EXPECT_EQ(loaded, VARIANT_TRUE);
        // The walk needs an upper limit on the number of items, taken from the text. Where no
        // limit can be given, or the walk gives nothing back, control falls through to the query
        // below.
        const std::optional<size_t> most = MostElementsNamed(text, u"item", false);
        if (most) {
            if (std::optional<std::vector<ComPtr<IXMLDOMNode>>> walked = ElementsNamed(document.Get(), {u"item"}, *most))
                return walked->size();
        }
        // Another interface of the same document, not a copy, so the property set through it
        // governs the selectNodes call made on document.
        ComPtr<IXMLDOMDocument2> second;
        EXPECT_HRESULT_SUCCEEDED(document->QueryInterface(IidXmlDomDocument2, second.PutVoid()));
        Variant language;
        // raw points into language, so the string allocated here is handed to that object and is
        // not freed separately.
        VARIANT* raw = language.Put();
        raw->vt = VT_BSTR;
        raw->bstrVal = SysAllocString(L"XSLPattern");
        // In XPath an unprefixed item means an element in no namespace, so //item would find none
        // under the default namespace of aDefaultNamespaceOnTheRoot. The pattern language goes by
        // the name as written, as the scan does.
        second->setProperty(Bstr(L"SelectionLanguage").Get(), language.Get());
        ComPtr<IXMLDOMNodeList> list;
        long length = 0;
        // The order of the conditions matters: get_length is called only once list is known to be
        // set. A failure is recorded without leaving the test, so the remaining documents are
        // still read.
        if (document->selectNodes(Bstr(L"//item").Get(), list.Put()) != S_OK || !list || FAILED(list->get_length(&length)))
            ADD_FAILURE() << "no query";
        return static_cast<size_t>(length);
    }

    // Whether the scan answers; where it does, that it gives the tree's reading, both ways.
    bool ScanGivesTheTree(std::u16string_view text) {
        // The result says only whether the scan answered. False is no failure here, since the
        // caller knows if an answer was due; a difference from the tree is reported by the
        // expectations below and still returns true.
        const std::optional<ScannedRss> scanned = ScanRssItems(text);
        if (!scanned) return false;
        // The scan sees the text once, while the tree is built twice, so a tree that changes with
        // its source shows up as a mismatch under the trace of that source.
        for (const bool fromBytes : {false, true}) {
            SCOPED_TRACE(fromBytes ? "from bytes" : "from the text");
            const Tree tree = TreeReading(text, fromBytes);
            EXPECT_EQ(scanned->feedTitle, tree.feedTitle);
            EXPECT_EQ(scanned->count, tree.count);
            EXPECT_EQ(scanned->items.size(), tree.items.size());
            // Unequal sizes have already been reported above; the smaller one bounds the loop so
            // that the items both sides have are still compared without indexing past an end.
            for (size_t i = 0; i < std::min(scanned->items.size(), tree.items.size()); ++i)
                EXPECT_EQ(Shown(scanned->items[i]), Shown(tree.items[i])) << "item " << i;
        }
        return true;
    }

    // Declared before document because members are built in this order and destroyed in reverse:
    // the apartment has to exist when CreateFeedDocument runs and until the document is released.
    ComApartment apartment;
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    WorkerControlStandIn control;
};

// Well-formed documents made at random of the names and values the scan
// meets, so that the shapes no table thought of come up: the same ones
// every run.
class RandomDocuments {
public:
    // The root declares the dc prefix, so the dc:date elements below are bound and do not make the
    // scan give up. Each call goes on from where the generator stopped, so a document depends on
    // those made before it.
    std::u16string Next() {
        std::u16string text = u"<rss xmlns:dc='http://purl.org/dc/elements/1.1/'>";
        Children(text, u"rss", 0);
        return text + u"</rss>";
    }

private:
    // Gives 0 to n - 1, both included. n must be at least 1, since n - 1 would wrap around at
    // zero. Pick(8) == 0 is thus true about once in eight calls.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    // A child's name, mostly the one RSS puts under its parent.
    std::u16string_view Name(std::u16string_view parent) {
        // The parent decides which list is used: the fields belong to an item, while the other
        // list can put a channel, an item or an unknown element in an unusual place.
        static const char16_t* const fields[] = {u"title", u"description", u"link", u"pubDate", u"dc:date", u"guid"};
        static const char16_t* const any[] = {u"channel", u"item", u"title", u"x"};
        // An item within an item makes the scan refuse the whole document, so it is kept rare: 1
        // in 60 directly, and a quarter of the 1 in 8 that take the other list, together about 5
        // in 100.
        if (parent == u"item") return Pick(60) == 0 ? u"item" : Pick(8) == 0 ? any[Pick(std::size(any))] : fields[Pick(std::size(fields))];
        // Half the children are items outright and a quarter are titles; the last quarter is
        // spread over four names, which brings items to 9 in 16 and titles to 5 in 16.
        if (parent == u"channel") return Pick(2) ? u"item" : Pick(2) ? u"title" : any[Pick(std::size(any))];
        return Pick(2) ? u"channel" : any[Pick(std::size(any))];
    }

    // Appends the children of one element to text and calls itself for the content of some of
    // them. The caller writes the parent's own tags, so the text is complete only when the
    // outermost call has returned to Next.
    void Children(std::u16string& text, std::u16string_view parent, int depth) {
        // Mostly values the scan takes; now and then one it refuses.
        static const char16_t* const values[] = {u"t", u"u", u"a b", u"a\nb", u"a&amp;b&#x1F600;", u"<![CDATA[c d]]>",
                                                 u"<![CDATA[]]>", u"", u"\u00A0", u"&lt;p&gt;"};
        // One of these as the value of a field the scan reads costs the whole document its answer,
        // so they are drawn once in 40 values. More of them would leave few documents to compare.
        static const char16_t* const refused[] = {u" t", u"t\n", u"&#32;t", u"a&#13;b", u"<![CDATA[ c]]>", u"a<b>c</b>",
                                                  u"a<!--c-->", u"<?p?>", u"  ", u"<![CDATA[a]]>b"};
        // The number of children is drawn once, from 0 to 5. Zero leaves the element with a start
        // tag and an end tag and nothing between them.
        for (size_t n = Pick(6); n > 0; --n) {
            // A copy as a string, because the pieces below are joined with + and that does not
            // take a string view.
            const std::u16string name(Name(parent));
            if (Pick(8) == 0) {
                text += u"<" + name + u"/>";
            } else {
                // One start tag in four carries a quoted '>', which must not be taken for the end
                // of the tag.
                text += u"<" + name + (Pick(4) == 0 ? u" a='>'>" : u">");
                const bool container = name == u"item" || name == u"channel" || name == u"x";
                // Depth runs from 0 to 4, so elements nest at most five deep below rss and the
                // recursion ends; at depth 4 a container gets a value instead. A field gets
                // children once in 20, which makes the mixed content that the scan refuses in a
                // value.
                if (depth < 4 && (container ? Pick(8) != 0 : Pick(20) == 0)) Children(text, name, depth + 1);
                else text += Pick(40) ? values[Pick(std::size(values))] : refused[Pick(std::size(refused))];
                // Written after the nested call with the name from the start tag, which keeps the
                // document well formed at every depth.
                text += u"</" + name + u">";
            }
            // The comment holds an item's start tag that neither side may count. The white space
            // falls between elements, where it belongs to no field unless the parent is itself
            // one.
            if (Pick(6) == 0) text += Pick(2) ? u"<!-- <item> -->" : u"\n ";
        }
    }

    // The fixed seed repeats the documents, but the standard leaves the method of
    // uniform_int_distribution to the library, so another library may make others. Adding or
    // removing a Pick also changes what follows it.
    std::mt19937 random_{20270103};
};

// Opened as binary so that the decoder gets the bytes unchanged, line ends included. A file that
// cannot be opened leaves bytes empty, and the expectation then names it.
std::u16string Sample(const char* name) {
    std::ifstream file(std::string(TAVRINO_SAMPLES_DIR "/") + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    EXPECT_FALSE(bytes.str().empty()) << name;
    return Decoded(bytes.str());
}

}  // namespace

// Both directions are held: a true row fails when the scan declines, and a false row fails when it
// answers, even if the answer equals the tree's. A scan that learns to read more needs its rows
// changed.
TEST_F(RssItemScanProof, AnswersWhereItMustAndThenGivesTheTreesReading) {
    // An assertion, not an expectation, because the methods of the fixture call through document
    // and could not run without it.
    ASSERT_TRUE(document);
    for (const ProofCase& c : ProofCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanGivesTheTree(c.document), c.scanned);
        // Every document of the table is one the parser takes.
        ItemCount(c.document);
    }
}

// The documents of other suites and the sample feeds: where the scan
// answers, it gives the tree's reading.
TEST_F(RssItemScanProof, GivesTheTreesReadingOfOtherDocuments) {
    ASSERT_TRUE(document);
    std::vector<std::pair<std::string, std::u16string>> documents;
    for (const char* name : {"news-en.xml", "news-ru.xml", "news-cp1251.xml"}) documents.emplace_back(name, Sample(name));
    // Only cases marked as accepted are taken, since a document the parser turns down has no tree
    // to compare with.
    for (const EntityCases::Case& c : EntityCases::SmallEnoughToExpand())
        if (c.accepted) documents.emplace_back(c.name, c.document);
    size_t answered = 0;
    for (const auto& [name, text] : documents) {
        SCOPED_TRACE(name);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(Bstr(AsWide(text)).Get(), &loaded);
        // Here a failed load skips the document, whereas ItemCount would report it as a failure.
        // The flag is therefore tested first, and the scan runs only on what the parser has taken.
        if (loaded == VARIANT_TRUE && ScanGivesTheTree(text)) ++answered;
    }
    // The samples are plain feeds the scan must answer for.
    EXPECT_GE(answered, 3u);
    std::printf("the scan answered for %zu of %zu documents\n", answered, documents.size());
}

// Whether the scan answers is left open for these documents, as nothing knows beforehand which
// shapes were drawn. What is demanded is that each one loads and that any answer equals the tree's
// reading.
TEST_F(RssItemScanProof, GivesTheTreesReadingOfRandomDocuments) {
    ASSERT_TRUE(document);
    RandomDocuments documents;
    size_t answered = 0, total = 600;
    for (size_t i = 0; i < total; ++i) {
        const std::u16string text = documents.Next();
        // The trace carries the whole text, because a random document has no name by which a
        // failure could be found again.
        SCOPED_TRACE(testing::PrintToString(text));
        // Called for its expectations: it shows that the generator made a well-formed document
        // even when the scan then declines it.
        ItemCount(text);
        if (ScanGivesTheTree(text)) ++answered;
    }
    // The share answered is printed and not checked. A number near zero would mean that hardly any
    // document was compared, for instance after a change to the odds in Children.
    std::printf("the scan answered for %zu of %zu documents\n", answered, total);
}

