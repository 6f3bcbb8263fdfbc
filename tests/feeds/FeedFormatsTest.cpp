// The formats' rules that need no platform parser: URL resolution, the feed
// link of a page, the first look at a text, and JSON Feed.
#include "feeds/formats/DiscoverFeedLink.h"
#include "feeds/formats/ExtractJsonFeed.h"
#include "feeds/formats/FeedFormat.h"
#include "feeds/formats/ResolveUrl.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <chrono>

namespace {

// Checks URL resolution, the search for a page's feed link, the first look at a text and the JSON
// Feed extraction, mostly by running tables of cases through each function. A loop over a table
// names the failing row and goes on to the next. Results are mostly compared as narrow strings,
// which the test framework can print; where the exact code points matter, the UTF-16 text of the
// message is compared directly. The JSON tests build their documents from small helpers, and each
// run fills a list and a reading of its own, so no state passes from one case to another.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct Resolution {
    // A base must be absolute to count: "feed.xml" has no scheme, so "entry/1" comes back
    // unchanged, just as with an empty base.
    const char16_t* base;
    // Given with any blanks around it, since feeds bring them: "  /posts/2?x=1&y=2  " must resolve
    // as if trimmed.
    const char16_t* reference;
    const char16_t* expected;
};

// RFC 3986's own examples (section 5.4), and the cases feeds bring.
const Resolution Resolutions[] = {
    {u"http://a/b/c/d;p?q", u"g:h", u"g:h"},
    {u"http://a/b/c/d;p?q", u"g", u"http://a/b/c/g"},
    {u"http://a/b/c/d;p?q", u"./g", u"http://a/b/c/g"},
    {u"http://a/b/c/d;p?q", u"g/", u"http://a/b/c/g/"},
    {u"http://a/b/c/d;p?q", u"/g", u"http://a/g"},
    {u"http://a/b/c/d;p?q", u"//g", u"http://g"},
    {u"http://a/b/c/d;p?q", u"?y", u"http://a/b/c/d;p?y"},
    {u"http://a/b/c/d;p?q", u"g?y", u"http://a/b/c/g?y"},
    {u"http://a/b/c/d;p?q", u"#s", u"http://a/b/c/d;p?q#s"},
    {u"http://a/b/c/d;p?q", u"g#s", u"http://a/b/c/g#s"},
    {u"http://a/b/c/d;p?q", u";x", u"http://a/b/c/;x"},
    {u"http://a/b/c/d;p?q", u"", u"http://a/b/c/d;p?q"},
    {u"http://a/b/c/d;p?q", u".", u"http://a/b/c/"},
    {u"http://a/b/c/d;p?q", u"..", u"http://a/b/"},
    {u"http://a/b/c/d;p?q", u"../g", u"http://a/b/g"},
    {u"http://a/b/c/d;p?q", u"../..", u"http://a/"},
    {u"http://a/b/c/d;p?q", u"../../../g", u"http://a/g"},
    {u"http://a/b/c/d;p?q", u"/./g", u"http://a/g"},
    {u"http://a/b/c/d;p?q", u"/../g", u"http://a/g"},
    {u"http://a/b/c/d;p?q", u"g.", u"http://a/b/c/g."},
    {u"http://a/b/c/d;p?q", u"..g", u"http://a/b/c/..g"},
    {u"http://a/b/c/d;p?q", u"./g/.", u"http://a/b/c/g/"},
    {u"http://a/b/c/d;p?q", u"g/../h", u"http://a/b/c/h"},
    {u"http://a/b/c/d;p?q", u"g;x=1/../y", u"http://a/b/c/y"},
    {u"http://a/b/c/d;p?q", u"g?y/./x", u"http://a/b/c/g?y/./x"},
    {u"http://a/b/c/d;p?q", u"g#s/../x", u"http://a/b/c/g#s/../x"},
    {u"http://a/b/c/d;p?q", u"http:g", u"http:g"},
    {u"http://127.0.0.1:8080", u"entry/1", u"http://127.0.0.1:8080/entry/1"},
    {u"https://example.org/blog/feed.xml", u"  /posts/2?x=1&y=2  ", u"https://example.org/posts/2?x=1&y=2"},
    // Without a base there is nothing to resolve against.
    {u"", u"entry/1", u"entry/1"},
    {u"feed.xml", u"entry/1", u"entry/1"},
};

TEST(ResolveUrl, FollowsTheRulesOfRfc3986) {
    // The rows have no names, so a failure prints base and reference instead.
    for (const Resolution& c : Resolutions)
        EXPECT_EQ(Narrow(ResolveUrl(c.base, c.reference)), Narrow(c.expected)) << Narrow(c.base) << " + " << Narrow(c.reference);
}

struct Discovery {
    const char* name;
    const char16_t* page;
    // The absolute address of the feed, or empty when the page's head names none.
    const char16_t* expected;
};

const char16_t* const PageUrl = u"http://site.test/blog/index.html";

// A link counts only inside the head, with "alternate" among its rel tokens, a feed type and an
// href that is not blank. Document order decides between several: in "FirstOfSeveral" the
// stylesheet and the text/html alternate are passed over, and the Atom link wins because it stands
// before the RSS one.
const Discovery Discoveries[] = {
    {"RssLink", u"<html><head><link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.rss\"></head></html>",
     u"http://site.test/feed.rss"},
    {"AnyOrderAndCaseUnquoted",
     u"<!DOCTYPE html><HTML><HEAD><LINK HREF=atom.xml TYPE='Application/Atom+XML' REL=\"Alternate\"/></HEAD>",
     u"http://site.test/blog/atom.xml"},
    {"JsonFeedAndRelTokens",
     u"<head><link rel=\"home alternate\" href=\"feed.json\" type=\"application/feed+json\"></head>",
     u"http://site.test/blog/feed.json"},
    {"FirstOfSeveral",
     u"<head><link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">"
     u"<link rel=\"alternate\" type=\"text/html\" href=\"fr.html\">"
     u"<link rel=\"alternate\" type=\"application/atom+xml\" href=\"first.xml\">"
     u"<link rel=\"alternate\" type=\"application/rss+xml\" href=\"second.xml\"></head>",
     u"http://site.test/blog/first.xml"},
    {"EntitiesInTheHref",
     u"<head><link rel=alternate type=application/rss+xml href=\"/f?a=1&amp;b=2&#38;c=3\"></head>",
     u"http://site.test/f?a=1&b=2&c=3"},
    {"BaseElement",
     u"<head><base href=\"http://cdn.test/x/\"><link rel=alternate type=application/rss+xml href=rss></head>",
     u"http://cdn.test/x/rss"},
    {"AbsoluteHref",
     u"<head><link rel=alternate type=application/rss+xml href=\"https://other.test/rss\"></head>",
     u"https://other.test/rss"},
    {"NotInACommentOrScript",
     u"<head><!-- <link rel=alternate type=application/rss+xml href=c> -->"
     u"<script>var s = '<link rel=alternate type=application/rss+xml href=s>';</script>"
     u"<link rel=alternate type=application/rss+xml href=real></head>",
     u"http://site.test/blog/real"},
    {"NotInTheBody",
     u"<head><title>t</title></head><body><link rel=alternate type=application/rss+xml href=b></body>", u""},
    {"NoRelOrNoTypeOrNoHref",
     u"<head><link type=application/rss+xml href=a><link rel=alternate href=b>"
     u"<link rel=alternate type=application/rss+xml><link rel=alternate type=application/rss+xml href=\"  \"></head>",
     u""},
    {"UnclosedTag", u"<head><link rel=alternate type=application/rss+xml href=\"x", u""},
    {"PlainText", u"Service unavailable", u""},
};

TEST(DiscoverFeedLink, FindsTheFirstFeedTheHeadNames) {
    for (const Discovery& c : Discoveries)
        EXPECT_EQ(Narrow(DiscoverFeedLink(c.page, PageUrl)), Narrow(c.expected)) << c.name;
}

TEST(FeedFormat, TheFirstLookAtAText) {
    // All four blanks that JSON allows before a value are skipped: space, carriage return, line
    // feed and tab.
    EXPECT_TRUE(StartsLikeJson(u" \r\n\t{\"version\":1}"));
    // A leading byte order mark must not hide the brace.
    EXPECT_TRUE(StartsLikeJson(u"\uFEFF{}"));
    EXPECT_FALSE(StartsLikeJson(u"<rss/>"));
    // A JSON Feed is an object at its top level, so an array does not qualify even though it is
    // valid JSON.
    EXPECT_FALSE(StartsLikeJson(u"[{}]"));
    EXPECT_TRUE(LooksLikeHtmlPage(u"<!DOCTYPE html><html>"));
    // Comments and an XML declaration may precede the root tag, whose name is matched without
    // regard to case.
    EXPECT_TRUE(LooksLikeHtmlPage(u"\n<!-- generated --><?xml version=\"1.0\"?><HTML lang=en>"));
    EXPECT_TRUE(LooksLikeHtmlPage(u"<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"));
    EXPECT_FALSE(LooksLikeHtmlPage(u"<rss version=\"2.0\">"));
    // The whole tag name has to match; beginning with "html" is not enough.
    EXPECT_FALSE(LooksLikeHtmlPage(u"<htmlx>"));
    // A comment that never closes swallows the tag after it, so no html element is seen.
    EXPECT_FALSE(LooksLikeHtmlPage(u"<!-- unclosed <html>"));
}

// A narrow copy of a message's link and text. It owns its strings, so it can outlive the list it
// was taken from.
struct Message {
    std::string link, text;
    // Compares both members, which is what lets whole Messages vectors be compared with EXPECT_EQ.
    friend bool operator==(const Message&, const Message&) = default;
    // Found by the test framework through the argument's type, so a failed comparison prints link
    // and text rather than raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Message& m) { return out << "{" << m.link << ", " << m.text << "}"; }
};
using Messages = std::vector<Message>;

// Runs the extraction into a list of its own and returns narrowed copies in the same order. Pass a
// reading to get the format, count and error state as well; without one they are discarded.
Messages Json(std::u16string_view text, FeedReading* reading = nullptr) {
    std::vector<FeedMessage> passList;
    const FeedReading result = ExtractJsonFeed(text, u"https://site.test/feeds/main.json", passList);
    if (reading) *reading = result;
    Messages out;
    for (const FeedMessage& m : passList) out.push_back({Narrow(m.Link.View()), Narrow(m.Text.View())});
    return out;
}

struct JsonCase {
    const char* name;
    const char16_t* document;
    FeedFormat format;
    // Its size is also the count the reading must report, so a row that is not a feed leaves it
    // empty.
    Messages expected;
};

// An empty or non-string field is passed over for the next one: an empty summary falls back to
// content_html, an empty url to external_url. An item with no text field left gives no message,
// but one whose markup holds no visible text, such as a lone img, gives "Feed not readable".
// Members may come in any order, as the version after the items shows.
const JsonCase JsonCases[] = {
    {"Version11",
     u"{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"t\", \"items\": ["
     u"{\"id\": \"1\", \"url\": \"/posts/1\", \"content_html\": \"<p>One &amp; <b>only</b></p>\"},"
     u"{\"id\": \"2\", \"external_url\": \"https://elsewhere.test/2\", \"summary\": \"Two\", \"title\": \"not this\"},"
     u"{\"id\": \"3\", \"title\": \"Three\", \"url\": \"\", \"external_url\": \"x/3\"}]}",
     FeedFormat::JsonFeed,
     {{"https://site.test/posts/1", "One & only"}, {"https://elsewhere.test/2", "Two"}, {"https://site.test/feeds/x/3", "Three"}}},
    {"Version1AndTheOrderOfTexts",
     u"{\"items\": [{\"content_text\": \"text\", \"content_html\": \"html\", \"title\": \"title\"},"
     u"{\"summary\": \"\", \"content_html\": \"html\"}, {\"title\": \"\"}, {\"id\": \"none\"}, 7, [\"x\"],"
     u"{\"summary\": \"<img src=x>\"}],"
     u"\"version\": \"https://jsonfeed.org/version/1\"}",
     FeedFormat::JsonFeed,
     {{"", "text"}, {"", "html"}, {"", "Feed not readable"}}},
    {"OnlyStringsCountAndNestedMembersAreNotTheItems",
     u"{\"version\": \"https://jsonfeed.org/version/1.1\", \"items\": ["
     u"{\"summary\": 5, \"author\": {\"title\": \"nested\", \"url\": \"n\"}, \"title\": [\"a\"], \"content_text\": \"real\","
     u"\"attachments\": [{\"url\": \"a.mp3\", \"title\": \"att\"}]}]}",
     FeedFormat::JsonFeed,
     {{"", "real"}}},
    {"Unicode",
     u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"caf\\u00e9 \\ud83d\\ude00 \u00fc\"}]}",
     FeedFormat::JsonFeed,
     {{"", "caf? ?? ?"}}},
    // What an HTML field's script and style hold is no text; a plain field is cleaned as ever.
    {"ScriptAndStyleInHtml",
     u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":["
     u"{\"content_html\":\"News<script>alert(1)</script><STYLE>p { x: y }</STYLE> today\"},"
     u"{\"content_html\":\"<script>only()</script>\"},"
     u"{\"content_text\":\"<script>plain</script>\"}]}",
     FeedFormat::JsonFeed,
     {{"", "News today"}, {"", "Feed not readable"}, {"", "plain"}}},
    {"AnotherVersion",
     u"{\"version\": \"https://example.org/version/1\", \"items\": [{\"title\": \"x\"}]}", FeedFormat::NotAFeed, {}},
    {"NoVersion", u"{\"items\": [{\"title\": \"x\"}]}", FeedFormat::NotAFeed, {}},
    {"VersionNotAString", u"{\"version\": 1, \"items\": [{\"title\": \"x\"}]}", FeedFormat::NotAFeed, {}},
};

TEST(ExtractJsonFeed, ReadsTheItemsOfVersion1And11) {
    for (const JsonCase& c : JsonCases) {
        FeedReading reading;
        EXPECT_EQ(Json(c.document, &reading), c.expected) << c.name;
        EXPECT_EQ(reading.format, c.format) << c.name;
        EXPECT_EQ(reading.messages, c.expected.size()) << c.name;
        // Holds for the NotAFeed rows too: a missing or foreign version is sound JSON that is just
        // no feed, which is kept apart from a syntax error.
        EXPECT_FALSE(reading.malformed) << c.name;
    }
}

// A JSON Feed's texts go through the same rules as every other format's.
TEST(ExtractJsonFeed, InvisibleTextIsNotReadableAndLongTextIsCut) {
    // Each turn adds 5 units, so the loop ends at exactly 3000, well past the cut.
    std::u16string words;
    while (words.size() < 3000) words += u"word ";
    std::vector<FeedMessage> passList;
    // The first title holds a zero-width space, a no-break space and an ideographic space: not
    // empty, yet nothing a reader could see.
    ExtractJsonFeed(u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"\\u200b\\u00a0\\u3000\"},"
                    u"{\"title\":\"" + words + u"\"}]}",
                    u"https://site.test/feed.json", passList);
    // Stops the test here if the count is wrong, since the lines below index the list.
    ASSERT_EQ(passList.size(), 2u);
    EXPECT_EQ(passList[0].Text, std::u16string_view(u"Feed not readable"));
    // The cut text is 1000 units long: 999 of the original and the ellipsis. As 999 is 199 × 5 +
    // 4, it ends right after the 200th "word".
    EXPECT_EQ(passList[1].Text, std::u16string_view(words.substr(0, 999) + u"\u2026"));
}

// Builds a valid feed with one good item, "before", followed by the given members of the root
// object. The tail must be complete members without a trailing comma, unless the case means to
// break the syntax.
std::u16string Feed(std::u16string_view tail) {
    return u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"before\"}]," + std::u16string(tail) + u"}";
}

std::u16string Repeat(std::u16string_view text, size_t count) {
    std::u16string out;
    // The largest cases repeat 100000 times, so the full size is reserved once instead of growing
    // step by step.
    out.reserve(text.size() * count);
    for (size_t i = 0; i < count; ++i) out += text;
    return out;
}

// Each of them after a good item: the whole feed gives nothing, at once.
TEST(ExtractJsonFeed, HostileDocumentsGiveNothingPromptly) {
    const struct {
        const char* name;
        std::u16string document;
        // Nesting that is too deep is refused without being a syntax error, so it is false there;
        // a bad escape, a cut-off string or text after the root object makes it true.
        bool malformed;
    } cases[] = {
        {"Nesting100000Deep", Feed(u"\"x\":" + Repeat(u"[", 100000) + Repeat(u"]", 100000)), false},
        {"ObjectsNested100000Deep", Feed(u"\"x\":" + Repeat(u"{\"a\":", 100000) + u"1" + Repeat(u"}", 100000)), false},
        {"InvalidEscape", Feed(u"\"x\":\"bad \\q escape\""), true},
        {"Truncated", Feed(u"\"x\":\"never ends"), true},
        {"TrailingText", Feed(u"\"x\":1") + u" and more", true},
    };
    for (const auto& c : cases) {
        // The documents were built with the table, so the time covers the extraction and not the
        // making of the input.
        const auto start = std::chrono::steady_clock::now();
        FeedReading reading;
        EXPECT_EQ(Json(c.document, &reading), Messages{}) << c.name;
        EXPECT_EQ(reading.malformed, c.malformed) << c.name;
        EXPECT_EQ(reading.format, FeedFormat::NotAFeed) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(TimeBudget::Arrival())) << c.name;
    }
}

// Valid JSON that is more than the parser holds reads as what it means to a
// feed: a number out of range is skipped like any number, and an escaped
// surrogate that is not half of a pair is U+FFFD.
TEST(ExtractJsonFeed, NumbersOutOfRangeAndLoneSurrogatesAreRead) {
    const struct {
        const char* name;
        std::u16string document;
        // The text of the one message expected. In "TwoHighsThenALow" the first high surrogate has
        // no partner and becomes U+FFFD, while the second pairs with the low one as U+1F4F0. In
        // "AnEscapedBackslashBeforeU" the JSON holds an escaped backslash and then plain letters,
        // so no surrogate arises.
        std::u16string text;
    } cases[] = {
        {"AnExponentPastTheRange", Feed(u"\"x\":1e400"), u"before"},
        {"ANegativeOne", Feed(u"\"x\":[-1e400, 2E+999]"), u"before"},
        {"400Digits", Feed(u"\"x\":" + Repeat(u"7", 400)), u"before"},
        {"10000Digits", Feed(u"\"x\":" + Repeat(u"9", 10000) + u".5e3"), u"before"},
        {"AnItemsNumber", u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":1e999},{\"title\":\"before\"}]}",
         u"before"},
        {"AnUnderflowIsANumberToo", Feed(u"\"x\":1e-400"), u"before"},
        {"LoneHighSurrogateElsewhere", Feed(u"\"x\":\"\\ud800\""), u"before"},
        {"LoneLowSurrogateElsewhere", Feed(u"\"x\":\"\\udc00 after\""), u"before"},
        {"LoneHighInATitle", u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"a\\ud800b\"}]}",
         u"a\uFFFDb"},
        {"HighThenNoLow", u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"a\\uD800\\u0041\"}]}",
         u"a\uFFFDA"},
        {"TwoHighsThenALow",
         u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"\\ud800\\ud83d\\udcf0\"}]}",
         u"\uFFFD\U0001F4F0"},
        {"LowThenHigh", u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"\\udc00\\ud800x\"}]}",
         u"\uFFFD\uFFFDx"},
        {"AnEscapedBackslashBeforeU", u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"\\\\ud800\"}]}",
         u"\\ud800"},
    };
    for (const auto& c : cases) {
        std::vector<FeedMessage> passList;
        const FeedReading reading = ExtractJsonFeed(c.document, u"https://site.test/feed.json", passList);
        EXPECT_FALSE(reading.malformed) << c.name;
        EXPECT_EQ(reading.format, FeedFormat::JsonFeed) << c.name;
        ASSERT_EQ(passList.size(), 1u) << c.name;
        // Compared as UTF-16, because narrowing would turn U+FFFD and any other such character
        // into the same '?'.
        EXPECT_EQ(passList[0].Text, std::u16string_view(c.text)) << c.name;
    }
}

TEST(ExtractJsonFeed, AMalformedDocumentSaysWhere) {
    FeedReading reading;
    Json(u"{\"version\": \"https://jsonfeed.org/version/1.1\",\n  \"items\": [\n    {\"title\": tru}]}", &reading);
    EXPECT_TRUE(reading.malformed);
    EXPECT_EQ(reading.errorAt.line, 3);
    EXPECT_GT(reading.errorAt.column, 1);
}

TEST(ExtractJsonFeed, ADepthWithinTheLimitIsRead) {
    // The root object adds one level around these arrays, so the document nests MaxJsonFeedDepth -
    // 1 deep.
    const std::u16string deep = Repeat(u"[", MaxJsonFeedDepth - 2) + Repeat(u"]", MaxJsonFeedDepth - 2);
    EXPECT_EQ(Json(Feed(u"\"x\":" + deep)), (Messages{{"", "before"}}));
}

}  // namespace
