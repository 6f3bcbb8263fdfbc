#include "feeds/reading/ExtractItems.h"
#include "feeds/formats/ReadingOutcome.h"
#include "feeds/reading/FeedDocument.h"
#include "feeds/formats/EntityExpansionLimit.h"
#include "feeds/formats/RssItemScan.h"
#include "kit/Bstr.h"
#include "platform/WideText.h"
#include "tests/feeds/EntityCases.h"
#include "text/FeedTextDecoder.h"
#include "tests/support/ComApartment.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/WorkerControlStandIn.h"
#include <gtest/gtest.h>

namespace {

// Owns copies of both strings, so a result can outlive the pass list it was taken from. Equality
// and the stream operator let gtest compare whole lists and print them when they differ.
struct Message {
    std::u16string link, text;
    friend bool operator==(const Message&, const Message&) = default;
    // Each UTF-16 unit is cut down to one char, so text outside ASCII prints garbled. That affects
    // failure output alone; the comparison works on the full strings.
    friend std::ostream& operator<<(std::ostream& out, const Message& message) {
        return out << "{" << std::string(message.link.begin(), message.link.end()) << ", "
                   << std::string(message.text.begin(), message.text.end()) << "}";
    }
};
using Messages = std::vector<Message>;

// One document and the messages it must give, in document order. The name becomes part of the
// gtest name, so it must be unique in the list and hold just letters, digits and underscores.
struct Case {
    const char* name;
    const char16_t* document;
    Messages expected;
};

// Leaves channel and rss open. InRss appends the items and closes both, so this text is not
// well-formed by itself.
const char16_t* const Rss = u"<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title>";

// The view is turned into a string first because a raw pointer and a string_view have no operator+
// between them.
std::u16string InRss(std::u16string_view items) { return Rss + std::u16string(items) + u"</channel></rss>"; }

class ExtractItemsTest : public testing::Test {
protected:
    Messages Extract(std::u16string_view text) {
        std::vector<FeedMessage> passList;
        ExtractItems(control, document.Get(), text, u"", passList);
        Messages result;
        // What the ticker shows by default.
        for (const FeedMessage& message : passList)
            if (!message.TitleOnly)
                result.push_back({std::u16string(message.Link.View()), std::u16string(message.Text.View())});
        return result;
    }

    // get_documentElement answers S_FALSE with a null pointer when there is no root. S_FALSE
    // counts as success, so SUCCEEDED would not tell the two apart; hence the comparison with
    // S_OK.
    bool DocumentEmpty() const {
        ComPtr<IXMLDOMElement> root;
        return document->get_documentElement(root.Put()) != S_OK || !root;
    }

    // Declared before the document on purpose: members are built in this order and destroyed in
    // reverse, so COM is ready before CreateFeedDocument runs and the document is released before
    // the apartment goes away.
    ComApartment apartment;
    // gtest builds a new fixture for each test, so documents are shared between the extractions of
    // one test but not between tests.
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    // Counts the blocking calls and can ask for a stop, either at once or at a chosen check.
    WorkerControlStandIn control;
};

class ExtractionCases : public ExtractItemsTest, public testing::WithParamInterface<Case> {};

}  // namespace

// The document is asserted first because ExtractItems gives nothing without one, so the cases that
// expect an empty list would pass without having parsed.
TEST_P(ExtractionCases, FindsTheItemsWithADescription) {
    ASSERT_TRUE(document);
    EXPECT_EQ(Extract(GetParam().document), GetParam().expected);
}

// The cases fix which parts of an item matter. A missing or empty link keeps the item with an
// empty link, while a missing or empty description drops it. In TypedValues the first item's
// binary link reads as nothing, so its message is an empty link with "42"; the second item's
// description is binary, so that item gives no message; the third item's boolean 1 arrives as
// "True". The closing lambda names the tests after the cases.
INSTANTIATE_TEST_SUITE_P(
    Documents, ExtractionCases,
    testing::Values(
        Case{"SecondItemWithoutDescription",
             u"<rss version=\"2.0\"><channel>"
             u"<item><title>a</title><link>http://a/1</link><description>First</description></item>"
             u"<item><title>b</title><link>http://a/2</link></item>"
             u"<item><link>http://a/3</link><description>Third</description></item>"
             u"</channel></rss>",
             {{u"http://a/1", u"First"}, {u"http://a/3", u"Third"}}},
        Case{"NoLinkAndAnEmptyLink",
             u"<rss><channel><item><description>x</description></item>"
             u"<item><link></link><description>y</description></item>"
             u"<item><link>http://a/?q=a|b&amp;c=--</link><description>z</description></item></channel></rss>",
             {{u"", u"x"}, {u"", u"y"}, {u"http://a/?q=a|b&c=--", u"z"}}},
        Case{"EmptyDescriptionIsSkipped",
             u"<rss><channel><item><description/></item><item><description></description></item></channel></rss>", {}},
        Case{"CdataAndEntitiesArriveAsText",
             u"<rss><channel><item><description><![CDATA[Tom & Jerry]]></description></item>"
             u"<item><description>caf&#233; &amp; more</description></item></channel></rss>",
             {{u"", u"Tom & Jerry"}, {u"", u"caf\u00e9 & more"}}},
        Case{"OnlyDirectChildrenCount",
             u"<rss><channel><item><group><description>deep</description><link>l</link></group></item>"
             u"<item><description>top<b>bold</b></description></item></channel></rss>",
             {{u"", u"topbold"}}},
        Case{"ItemsAnywhereInTheDocument",
             u"<feed><item><description>one</description></item><x><item><description>two</description></item></x></feed>",
             {{u"", u"one"}, {u"", u"two"}}},
        Case{"NamespacedDescriptionDoesNotMatch",
             u"<rss xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>"
             u"<item><dc:description>dc</dc:description><link>l</link></item></channel></rss>",
             {}},
        Case{"NamesAreCaseSensitive",
             u"<rss><channel><Item><description>x</description></Item><item><Description>y</Description></item>"
             u"</channel></rss>",
             {}},
        Case{"AtomDocument",
             u"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>t</title><link href=\"http://a/\"/>"
             u"<summary>s</summary><content>c</content></entry></feed>",
             {{u"http://a/", u"s"}}},
        Case{"HtmlPage", u"<html><head><title>404</title></head><body><h1>Not Found</h1><br></body></html>", {}},
        Case{"PlainText", u"Service unavailable", {}},
        Case{"Empty", u"", {}},
        Case{"ValidInternalSubsetWithEntities",
             u"<?xml version=\"1.0\"?><!DOCTYPE rss [<!ELEMENT rss (channel)><!ELEMENT channel (item*)>"
             u"<!ELEMENT item (description, link?)><!ELEMENT description (#PCDATA)><!ELEMENT link (#PCDATA)>"
             u"<!ENTITY brand \"Tavrino\">]>"
             u"<rss><channel><item><description>&brand; news</description><link>l</link></item></channel></rss>",
             {{u"l", u"Tavrino news"}}},
        // A feed picks the types of values: numbers read as text, binary as nothing.
        Case{"TypedValues",
             u"<rss xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><channel>"
             u"<item><description dt:dt=\"int\">42</description><link dt:dt=\"bin.base64\">aGk=</link></item>"
             u"<item><description dt:dt=\"bin.base64\">aGk=</description></item>"
             u"<item><description dt:dt=\"boolean\">1</description><link dt:dt=\"int\">7</link></item>"
             u"</channel></rss>",
             {{u"", u"42"}, {u"7", u"True"}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Differs from an empty description, which drops the item: here there was a description but
// cleaning left nothing of it, so the item stays, with its link, and gets the fixed text.
TEST_F(ExtractItemsTest, ADescriptionThatCleansToNothingIsNotReadable) {
    // Two roads to the same markup: the parser turns &lt;img ...&gt; into a tag written as text,
    // and CDATA hands over its tags unchanged. In both the cleaner then removes all there is.
    EXPECT_EQ(Extract(InRss(u"<item><link>http://a/</link><description>&lt;img src=\"x.png\"/&gt;</description></item>"
                            u"<item><description><![CDATA[<p> </p>]]></description></item>")),
              (Messages{{u"http://a/", u"Feed not readable"}, {u"", u"Feed not readable"}}));
}

// What the cleaner leaves goes through the message's rules: invisible
// characters alone are not readable, and a long text is cut with "…".
TEST_F(ExtractItemsTest, InvisibleTextIsNotReadableAndLongTextIsCut) {
    // The word is four Hebrew letters and a space, five code units, so the loop ends after 16000
    // rounds at exactly 80000 units. The lambda is called on the spot so that the text can be
    // const.
    const std::u16string words = [] {
        std::u16string text;
        while (text.size() < 80000) text += u"\u05E9\u05DC\u05D5\u05DD ";
        return text;
    }();
    // The first description holds a next-line control, a no-break space, a line separator, a
    // zero-width space, a byte order mark and an ideographic space, all written as character
    // references so that they reach the text as characters.
    const Messages messages = Extract(InRss(u"<item><description>&#x85;&#xA0;&#x2028;&#x200B;&#xFEFF;&#x3000;</description></item>"
                                            u"<item><link>http://long/</link><description>" + words + u"</description></item>"));
    // An assertion, because the lines below index both messages.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, u"Feed not readable");
    EXPECT_EQ(messages[1].link, u"http://long/");
    // 999 units and the ellipsis make 1000 in all. Since 999 is 199 words of five and four letters
    // more, the cut falls right behind a letter and no trailing space comes into it.
    EXPECT_EQ(messages[1].text, words.substr(0, 999) + u"\u2026");
}

// The order matters: good, broken, good on the same document object. The broken text must not
// bring back the item "a" from the first parse, and it must not keep the third from working.
TEST_F(ExtractItemsTest, EachDocumentReplacesThePreviousOne) {
    EXPECT_EQ(Extract(InRss(u"<item><description>a</description></item>")).size(), 1u);
    EXPECT_EQ(Extract(u"<broken"), Messages{});
    EXPECT_EQ(Extract(InRss(u"<item><description>b</description></item>")), (Messages{{u"", u"b"}}));
}

// With a null document the call must return without touching it and leave the list empty, even
// though the text itself is a valid feed.
TEST_F(ExtractItemsTest, NoDocumentObjectGivesNothing) {
    std::vector<FeedMessage> passList;
    ExtractItems(control, nullptr, InRss(u"<item><description>a</description></item>"), u"", passList);
    EXPECT_TRUE(passList.empty());
}

// Wraps the inner text in depth levels of g elements: Nested(2, u"x") gives <g><g>x</g></g>. A
// depth of zero gives the inner text alone.
std::u16string Nested(int depth, std::u16string_view inside) {
    std::u16string text;
    for (int i = 0; i < depth; ++i) text += u"<g>";
    text += inside;
    for (int i = 0; i < depth; ++i) text += u"</g>";
    return text;
}

// The parser's depth limit is ours on Windows; Wine's parser refuses the
// property and keeps a limit of its own (256 levels), which the same
// documents meet.
TEST_F(ExtractItemsTest, ADocumentNestedPastTheDepthLimitGivesNothing) {
    const std::u16string item = u"<item><description>deep</description></item>";
    EXPECT_EQ(Extract(u"<rss>" + Nested(MaxFeedElementDepth / 2, item) + u"</rss>"), (Messages{{u"", u"deep"}}));
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Extract(u"<rss>" + Nested(100000, item) + u"</rss>"), Messages{});
    EXPECT_LT(GetTickCount64() - start, TimeBudget::Arrival());
}

TEST_F(ExtractItemsTest, TheParserIsToldToResolveNothing) {
    Extract(InRss(u"<item><description>a</description></item>"));
    // Starts as the opposite of the expected answer, so a getter that fails and leaves the
    // variable alone makes the test fail.
    VARIANT_BOOL resolve = VARIANT_TRUE;
    document->get_resolveExternals(&resolve);
    EXPECT_EQ(resolve, VARIANT_FALSE);
}

// Items whose values the text shows exactly are taken from its scan; a
// value with white space at an end, where the parser's trimming decides,
// leaves the items of the whole document to the tree.
constexpr const char16_t* ScannedItem = u"<item><description>d</description></item>";
constexpr const char16_t* WalkedItem = u"<item><description> d</description></item>";

TEST_F(ExtractItemsTest, TheCopyTheParseAndTheItemWalkAreBlockingCallsAndTheDocumentIsEmptiedAfterwards) {
    const struct {
        const char16_t* item;
        bool scanned;
        int calls;
    } cases[] = {
        {ScannedItem, true, 4},  // the check, scan and copy, parse, emptying, the messages
        {WalkedItem, false, 5},  // and the walk of the items in the tree
    };
    for (const auto& c : cases) {
        const std::u16string text = InRss(c.item);
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        EXPECT_EQ(ScanRssItems(text).has_value(), c.scanned);
        WorkerControlStandIn counted;
        std::vector<FeedMessage> passList;
        ExtractItems(counted, document.Get(), text, u"", passList);
        EXPECT_EQ(passList.size(), 1u);
        EXPECT_EQ(counted.BlockingCalls(), c.calls);
        EXPECT_TRUE(DocumentEmpty());
    }
}

// The tree's item loop ends at a stop; the scanned items are not taken after one.
TEST_F(ExtractItemsTest, AStopEndsTheItemLoopAndTheDocumentIsStillEmptied) {
    const struct {
        const char16_t* item;
        int stopAtCheck;
        size_t messages;
    } cases[] = {{WalkedItem, 10, 9}, {ScannedItem, 1, 0}};
    for (const auto& c : cases) {
        std::u16string items;
        for (int i = 0; i < 1000; ++i) items += c.item;
        SCOPED_TRACE(std::string(items.begin(), items.begin() + 42));
        WorkerControlStandIn stopping;
        stopping.StopAtCheck(c.stopAtCheck);
        std::vector<FeedMessage> passList;
        ExtractItems(stopping, document.Get(), InRss(items), u"", passList);
        EXPECT_EQ(passList.size(), c.messages);
        EXPECT_TRUE(DocumentEmpty());
    }
}

// No blocking call at all is expected, not even the emptying, as nothing was loaded.
TEST_F(ExtractItemsTest, AStopBeforehandParsesNothing) {
    control.RequestStop();
    EXPECT_EQ(Extract(InRss(u"<item><description>a</description></item>")), Messages{});
    EXPECT_EQ(control.BlockingCalls(), 0);
}

namespace {

// Takes the fixture for its COM apartment and document; the cases are loaded into that document
// directly and ExtractItems is not called.
class EntityGuardAgainstTheParser : public ExtractItemsTest, public testing::WithParamInterface<EntityCases::Case> {};

}  // namespace

// What the guard refuses, the parser would expand past the limit (or refuse
// itself); what it accepts stays within the limit, and normal documents parse.
TEST_P(EntityGuardAgainstTheParser, RefusesOnlyWhatTheParserWouldExpandPastTheLimit) {
    const EntityCases::Case& c = GetParam();
    // The guard's verdict is asserted first, since the checks below choose what to expect from the
    // parser by c.accepted.
    ASSERT_EQ(EntityExpansionWithinLimit(c.document, EntityCases::Limit), c.accepted);
    const Bstr source(AsWide(c.document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // A document that does not parse still gives a success code (S_FALSE), so this line rules out
    // real failures of the call and loaded tells whether the text was accepted.
    ASSERT_TRUE(SUCCEEDED(document->loadXML(source.Get(), &loaded)));
    ComPtr<IXMLDOMElement> root;
    Bstr text;
    // The root's text holds the expanded entities. When the parser refused the document the text
    // stays empty and expanded is zero.
    if (loaded == VARIANT_TRUE && document->get_documentElement(root.Put()) == S_OK && root) root->get_text(text.Put());
    const size_t expanded = text.View().size();
    const bool expandedPast = loaded == VARIANT_TRUE && expanded > EntityCases::Limit;
    if (c.accepted) {
        // A refused document passes here as well, because its size is zero. That is why the normal
        // case is checked by name further down: it must really load and give its text.
        EXPECT_LE(expanded, EntityCases::Limit);
    } else if (c.parser == EntityCases::Parser::Expands) {
        EXPECT_TRUE(expandedPast) << "loaded " << loaded << ", " << expanded << " code units";
    } else if (c.parser == EntityCases::Parser::Refuses) {
        EXPECT_NE(loaded, VARIANT_TRUE) << expanded;
    } else {
        // For the remaining kind either result will do: the parser refuses the document or expands
        // it past the limit. What must not happen is a document that loads and stays within it.
        EXPECT_TRUE(loaded != VARIANT_TRUE || expandedPast) << expanded;
    }
    // Wrapped in a string so that the characters are compared and not the addresses of two
    // literals.
    if (c.name == std::string("NormalInternalSubset")) {
        EXPECT_EQ(loaded, VARIANT_TRUE);
        EXPECT_EQ(text.View(), L"Tavrino news");
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, EntityGuardAgainstTheParser, testing::ValuesIn(EntityCases::SmallEnoughToExpand()),
                         [](const testing::TestParamInfo<EntityCases::Case>& info) { return std::string(info.param.name); });

// Follows a reading to its end: ExtractItems gives the reading, ReadingOutcome turns it into an
// outcome, and OutcomeText words it with the number of messages.
TEST_F(ExtractItemsTest, TellsWhatTheParseFoundAsTheFeedsOutcome) {
    struct Case {
        const char16_t* document;
        const char16_t* outcome;
    };
    for (const Case c : {
             Case{u"<rss version=\"2.0\"><channel><item><description>a</description></item></channel></rss>",
                  u"read: 1 message (RSS)"},
             Case{u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">"
                  u"<item><description>a</description></item></rdf:RDF>",
                  u"read: 1 message (RSS 1.0)"},
             Case{u"<rss><channel><item><title>no description</title></item></channel></rss>", u"no usable items"},
             Case{u"\r\n<!DOCTYPE html><html><body><p>Hello<br></body></html>", u"not a feed: no feed link found"},
             Case{u"<config><value>1</value></config>", u"not a feed"},
         }) {
        // New for each document, so its size is the message count of that document alone.
        std::vector<FeedMessage> passList;
        const FeedOutcome outcome = ReadingOutcome(ExtractItems(control, document.Get(), c.document, u"", passList));
        EXPECT_EQ(OutcomeText(outcome, static_cast<uint32_t>(passList.size())), c.outcome)
            << std::string(c.document, c.document + 20);
    }
    // The parser's position where it tells one.
    std::vector<FeedMessage> passList;
    const FeedOutcome broken = ReadingOutcome(ExtractItems(
        control, document.Get(), u"<?xml version=\"1.0\"?>\n<rss>\n  <channel><item></channel>\n</rss>", u"", passList));
    EXPECT_EQ(broken.kind, FeedOutcomeKind::NotWellFormed);
    if (broken.line != 0) EXPECT_EQ(broken.line, 3u);
}

namespace {

// Everything a message carries of its item and feed.
struct Item {
    std::u16string text, headline, source, identity;
    int64_t date;
    bool titleOnly, textIsDescription;
    friend bool operator==(const Item&, const Item&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Item& item) {
        const auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
        return out << "{" << narrow(item.text) << " | " << narrow(item.headline) << " | " << narrow(item.source)
                   << " | " << narrow(item.identity) << " | " << item.date << " | " << item.titleOnly
                   << item.textIsDescription << "}";
    }
};

struct FieldsCase {
    const char* name;
    const char16_t* document;
    std::vector<Item> expected;
};

constexpr int64_t Sep7 = 1031356801000;  // Sat, 07 Sep 2002 00:00:01 GMT
// The address carries a user part and a port, neither of which names the feed.
constexpr char16_t FeedAddress[] = u"http://reader:secret@news.test:8080/feed";

const FieldsCase FieldsCases[] = {
    {"Rss2",
     u"<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>The &lt;b&gt;Guardian&lt;/b&gt;</title>"
     u"<item><title>Headline &amp; more</title><link>http://a/1</link><description>&lt;p&gt;Body&lt;/p&gt;</description>"
     u"<pubDate>Sat, 07 Sep 2002 00:00:01 GMT</pubDate><guid>g1</guid></item>"
     u"<item><title>Only a title</title><link>http://a/2</link><pubDate>soon</pubDate></item>"
     u"<item><description>No title</description><dc:date>2002-09-07T02:00:01+02:00</dc:date></item>"
     u"<item><link>http://a/4</link></item>"
     u"</channel></rss>",
     {{u"Body", u"Headline & more", u"The Guardian", u"g1", Sep7, false, true},
      {u"Only a title", u"Only a title", u"The Guardian", u"http://a/2", NoDate, true, false},
      {u"No title", u"", u"The Guardian", u"", Sep7, false, true}}},
    {"Rss2WithoutAChannelTitle",
     u"<rss version=\"2.0\"><channel><item><title>t</title><description>d</description>"
     u"<pubDate>Sat, 07 Sep 2002 00:00:01 GMT</pubDate></item></channel></rss>",
     {{u"d", u"t", u"news.test", u"", Sep7, false, true}}},
    {"Rss1",
     u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
     u"xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Science</title></channel>"
     u"<item><title>A titled item</title><link>http://s/1</link><dc:date>2002-09-07T00:00:01Z</dc:date></item>"
     u"<item><title>Another</title><description>with text</description><link>http://s/2</link></item></rdf:RDF>",
     {{u"A titled item", u"A titled item", u"Science", u"http://s/1", Sep7, true, false},
      {u"with text", u"Another", u"Science", u"http://s/2", NoDate, false, true}}},
    {"Atom",
     u"<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">Ars &amp;amp; Technica</title>"
     u"<entry><title>Entry</title><id>urn:e:1</id><link href=\"http://e/1\"/><summary>Sum</summary>"
     u"<published>2002-09-07T00:00:01Z</published><updated>2003-01-01T00:00:00Z</updated></entry>"
     u"<entry><title>Title alone</title><link href=\"http://e/2\"/><updated>2002-09-07T00:00:01Z</updated></entry>"
     u"<entry><id>urn:e:3</id><content>Content only</content><updated>garbage</updated></entry></feed>",
     {{u"Sum", u"Entry", u"Ars & Technica", u"urn:e:1", Sep7, false, true},
      {u"Title alone", u"Title alone", u"Ars & Technica", u"http://e/2", Sep7, false, false},
      {u"Content only", u"", u"Ars & Technica", u"urn:e:3", NoDate, false, true}}},
    {"AtomWithoutAFeedTitle",
     u"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>x</title><summary>y</summary></entry></feed>",
     {{u"y", u"x", u"news.test", u"", NoDate, false, true}}},
    {"JsonFeed",
     u"{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"JSON &amp; Co\", \"items\": ["
     u"{\"id\": \"j1\", \"title\": \"Jt\", \"content_text\": \"Jc\", \"url\": \"/j/1\", "
     u"\"date_published\": \"2002-09-07T00:00:01Z\", \"date_modified\": \"2010-01-01T00:00:00Z\"},"
     u"{\"title\": \"Title only\", \"date_modified\": \"2002-09-07T00:00:01+00:00\"},"
     u"{\"id\": 7, \"summary\": \"s\", \"date_published\": \"2099-01-01T00:00:00Z\"}]}",
     {{u"Jc", u"Jt", u"JSON & Co", u"j1", Sep7, false, true},
      {u"Title only", u"Title only", u"JSON & Co", u"", Sep7, false, false},
      {u"s", u"", u"JSON & Co", u"", 4070908800000, false, true}}},
    {"JsonFeedWithoutATitle",
     u"{\"version\": \"https://jsonfeed.org/version/1\", \"items\": [{\"content_html\": \"<b>h</b>\"}]}",
     {{u"h", u"", u"news.test", u"", NoDate, false, true}}},
};

class ItemFieldsCases : public ExtractItemsTest, public testing::WithParamInterface<FieldsCase> {};

}  // namespace

// Each format gives every message its headline, its feed's name, its date
// and what names its story; an RSS item with a title alone is kept for the
// headline modes only.
TEST_P(ItemFieldsCases, GiveEachMessageItsHeadlineSourceDateAndIdentity) {
    ASSERT_TRUE(document);
    std::vector<FeedMessage> passList;
    ExtractItems(control, document.Get(), GetParam().document, FeedAddress, passList);
    std::vector<Item> found;
    for (const FeedMessage& m : passList)
        found.push_back({std::u16string(m.Text.View()), std::u16string(m.Headline.View()), std::u16string(m.Source.View()),
                         std::u16string(m.Identity.View()), m.Date, m.TitleOnly, m.TextIsDescription});
    EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, ItemFieldsCases, testing::ValuesIn(FieldsCases),
                         [](const testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

namespace {

// Bodies read from their bytes and from their decoded text: non-ASCII text
// in RSS and Atom, a refusal after non-ASCII text (its place), a document
// type that validation refuses, and bodies whose bytes must not be read.
struct BytesBody {
    const char* name;
    const char* body;
    bool readAsBytes;
    const char* contentType = "text/xml";
};

const BytesBody BytesBodies[] = {
    {"rss", "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss><channel><title>\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xbe\xd1\x81\xd1\x82\xd0\xb8</title>"
            "<item><title>\xc3\xa9t\xc3\xa9</title><link>http://a/\xc3\xa9</link><description>&lt;b&gt;caf\xc3\xa9&lt;/b&gt; "
            "\xf0\x9f\x93\xb0<![CDATA[ <i>\xe2\x82\xac</i>]]></description><pubDate>Sun, 03 Jan 2027 10:00:00 GMT</pubDate>"
            "<guid>g\xc3\xa9</guid></item></channel></rss>",
     true},
    {"atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://a/\xc3\xa9/\"><title>F\xc3\xa9</title>"
             "<entry><title type=\"html\">&lt;b&gt;\xc3\xa9&lt;/b&gt;</title><link href=\"x\xc3\xa9\"/>"
             "<summary type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">\xe2\x82\xac<script>s</script></div></summary>"
             "</entry></feed>",
     true},
    {"refusedAfterNonAscii", "<rss><channel><item><description>\xc3\xa9\xc3\xa9\xc3\xa9</description></item><oops></rss>",
     true},
    {"refusedByItsDocumentType",
     "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ELEMENT rss (channel)>]><rss><item><description>\xc3\xa9</description></item></rss>",
     true},
    {"declaredLatin1", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><rss><item><description>\xe9</description></item></rss>",
     false},
    {"declaredLatin1ServedAsUtf8",
     "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><rss><item><description>\xc3\xa9</description></item></rss>", false,
     "text/xml; charset=utf-8"},
    {"aByteOrderMark", "\xef\xbb\xbf<rss><item><description>\xc3\xa9</description></item></rss>", false},
};

struct Read {
    FeedReading reading;
    std::vector<std::u16string> messages;
    bool fromBytes = false;
};

class ReadFromBytes : public ExtractItemsTest, public testing::WithParamInterface<BytesBody> {
protected:
    Read ReadBody(bool withBytes) {
        const std::string_view bytes(GetParam().body);
        const std::u16string text =
            DecodeFeedText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), GetParam().contentType);
        DocumentText source = withBytes ? PrepareDocumentText(text, bytes) : PrepareDocumentText(text);
        Read read;
        read.fromBytes = source.bytes != nullptr;
        std::vector<FeedMessage> passList;
        read.reading = AppendItemMessages(control, ReadDocumentItems(control, document.Get(), source, u"http://a/f"),
                                          u"http://a/f", passList);
        for (const FeedMessage& message : passList) {
            std::u16string shown;
            for (const SharedText* field : {&message.Link, &message.Text, &message.Headline, &message.Source, &message.Identity})
                shown.append(field->View()).append(u"|");
            const std::string date = std::to_string(message.Date);
            shown.append(date.begin(), date.end()).append(message.TitleOnly ? u"|t" : u"|");
            read.messages.push_back(std::move(shown));
        }
        return read;
    }
};

}  // namespace

TEST_P(ReadFromBytes, GiveWhatTheDecodedTextGives) {
    const Read fromText = ReadBody(false), fromBytes = ReadBody(true);
    EXPECT_FALSE(fromText.fromBytes);
    EXPECT_EQ(fromBytes.fromBytes, GetParam().readAsBytes);
    EXPECT_EQ(fromBytes.messages, fromText.messages);
    EXPECT_EQ(fromBytes.reading.format, fromText.reading.format);
    EXPECT_EQ(fromBytes.reading.malformed, fromText.reading.malformed);
    EXPECT_EQ(fromBytes.reading.errorAt.line, fromText.reading.errorAt.line);
    EXPECT_EQ(fromBytes.reading.errorAt.column, fromText.reading.errorAt.column);
    EXPECT_EQ(fromBytes.reading.messages, fromText.reading.messages);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ReadFromBytes, testing::ValuesIn(BytesBodies),
                         [](const testing::TestParamInfo<BytesBody>& info) { return info.param.name; });
