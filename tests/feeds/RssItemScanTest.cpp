// The scan of an RSS text gives the items, fields and channel title the
// parser's tree gives, or nothing wherever the text holds what it cannot
// show to give exactly that.
#include "feeds/formats/RssItemScan.h"
#include "feeds/formats/ElementCeiling.h"
#include <gtest/gtest.h>

namespace {

std::u16string Rss(std::u16string_view channel) {
    return u"<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel>" +
           std::u16string(channel) + u"</channel></rss>";
}

struct Item {
    Item(std::u16string d = {}, std::u16string t = {}, std::u16string l = {}, std::u16string p = {},
         std::u16string g = {})
        : description(std::move(d)), title(std::move(t)), link(std::move(l)), date(std::move(p)), identity(std::move(g)) {}
    std::u16string description, title, link, date, identity;
    bool operator==(const Item&) const = default;
};

void PrintTo(const Item& item, std::ostream* out) {
    *out << testing::PrintToString(std::vector<std::u16string>{item.description, item.title, item.link, item.date,
                                                               item.identity});
}

struct AcceptedCase {
    std::u16string text;
    std::u16string feedTitle;
    size_t count;
    std::vector<Item> items;
};

const AcceptedCase Accepted[] = {
    {Rss(u"<title>Feed</title><item><title>T</title><description>D</description><link>http://a.test/1</link>"
         u"<pubDate>Mon</pubDate><guid isPermaLink='false'>g1</guid></item>"),
     u"Feed", 1, {{u"D", u"T", u"http://a.test/1", u"Mon", u"g1"}}},
    // References decoded, beyond the BMP too; white space and line feeds inside a text kept.
    {Rss(u"<item><title>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</title>"
         u"<description>&#65;&#x42;&#x1F600;\U0001F601 x\n\ty</description></item>"),
     u"", 1, {{u"AB\U0001F600\U0001F601 x\n\ty", u"a & b <c> \"d\" 'e'"}}},
    {Rss(u"<item><description><![CDATA[<b>bold</b> & more]]></description><title><![CDATA[]]></title></item>"), u"", 1,
     {{u"<b>bold</b> & more"}}},
    // Empty and self-closing values; an item with neither description nor title counts but is not listed.
    {Rss(u"<item><title/><description></description></item><item/><item><title>x</title><link/></item>"), u"", 3,
     {{u"", u"x"}}},
    // The first child of each name decides, even when it is empty; a second may hold anything.
    {Rss(u"<item><title>one</title><title>two <b>x</b></title><pubDate></pubDate><dc:date>D2</dc:date>"
         u"<pubDate>P2</pubDate></item>"),
     u"", 1, {{u"", u"one", u"", u"D2"}}},
    // Only direct children: a deeper title is no field, a title under a channel anywhere is the feed's.
    {Rss(u"<item><x><title>deep</title></x><description>d</description></item><title>Late</title>"), u"Late", 1,
     {{u"d"}}},
    {Rss(u"<item><channel><title>Inner</title></channel><title>t</title></item><title>Outer</title>"), u"Inner", 1,
     {{u"", u"t"}}},
    // Markup that is no element (the case the cut test below reads): comments, CDATA, instructions, quoted '>' and '/'.
    {u"\uFEFF<?xml version='1.0' encoding='utf-8'?><!-- <item> --><?pi <item>?>"
     u"<rss a='>' b=\"/>\"><channel><![CDATA[<item>]]><item  x = '1' ><title>t</title></item ></channel></rss>",
     u"", 1, {{u"", u"t"}}},
    // Names as written: a prefixed item is none, a default namespace changes nothing.
    {u"<rss xmlns='http://n.test/' xmlns:a='http://a.test/'><a:item><title>no</title></a:item>"
     u"<item><title>yes</title><a:title>no</a:title></item></rss>",
     u"", 1, {{u"", u"yes"}}},
    {u"<r\u00e9><item><title>\u00e9t\u00e9</title></item><item><title>2</title></item></r\u00e9>", u"", 2,
     {{u"", u"\u00e9t\u00e9"}, {u"", u"2"}}},
    {u"<rss/>", u"", 0, {}},
};

// Each refused text differs from an accepted one by what makes the scan give nothing.
const std::u16string Refused[] = {
    Rss(u"<item><title> lead</title></item>"),
    Rss(u"<item><title>trail\n</title></item>"),
    Rss(u"<item><title>&#32;x</title></item>"),
    Rss(u"<item><title>x&#9;</title></item>"),
    Rss(u"<item><title>a\rb</title></item>"),
    Rss(u"<item><title>a&#13;b</title></item>"),
    Rss(u"<item><title>a&#xD;b</title></item>"),
    Rss(u"<item><title><![CDATA[ x]]></title></item>"),
    Rss(u"<item><title><![CDATA[x\r]]></title></item>"),
    Rss(u"<item><title> <![CDATA[x]]></title></item>"),
    Rss(u"<item><title><![CDATA[x]]>y</title></item>"),
    Rss(u"<item><title><![CDATA[x]]><![CDATA[y]]></title></item>"),
    Rss(u"<item><title>a<b>c</b></title></item>"),
    Rss(u"<item><title>a<!-- c --></title></item>"),
    Rss(u"<item><title>a<?pi?></title></item>"),
    Rss(u"<item><title>   </title></item>"),
    Rss(u"<item><title>&nbsp;</title></item>"),
    Rss(u"<item><title>&#0;</title></item>"),
    Rss(u"<item><title>&#xD800;&#xDC00;</title></item>"),
    Rss(u"<item><title>&#x110000;</title></item>"),
    Rss(u"<item><title>&#x;</title></item>"),
    Rss(u"<item><title>&#X41;</title></item>"),
    Rss(u"<item><title>&amp</title></item>"),
    Rss(u"<item><title>a\u0001</title></item>"),
    Rss(u"<item><title>a\xD800</title></item>"),
    Rss(u"<item><title>a\uFFFF</title></item>"),
    Rss(u"<item><link>http://a.test/a b</link></item>"),
    Rss(u"<item><guid>a\nb</guid></item>"),
    Rss(u"<item><guid><![CDATA[a\tb]]></guid></item>"),
    Rss(u"<item><dc:date> d</dc:date></item>"),
    Rss(u"<title> Feed</title><item/>"),
    Rss(u"<item><item/></item>"),
    Rss(u"<item><x><item/></x></item>"),
    Rss(u"<item xml:space='preserve'><title>t</title></item>"),
    Rss(u"<item><title xmlns:dt='urn:schemas-microsoft-com:datatypes' dt:dt='int'>1</title></item>"),
    Rss(u"<item><title xmlns:d='urn:schemas-microsoft-com:&#100;atatypes' d:dt='int'>1</title></item>"),
    Rss(u"<item><title xmlns:d=\"URN:Schemas-Microsoft-COM:DataTypes\" d:dt='int'>1</title></item>"),
    Rss(u"<item><title xmlns:d='UUID:C2F41010-65B3-11d1-A29F-00AA00C14882' d:dt='int'>1</title></item>"),
    Rss(u"<item><title>t</title></item>") + u'\0' + u"<item><title>u</title></item>",
    u"<rss><channel><item><title>t</title><dc:date>d</dc:date></item></channel></rss>",
    u"<rss><x:channel><title>Z</title></x:channel><channel><item><title>t</title></item></channel></rss>",
    Rss(u"<item xmlns:x='urn:x'><title>t</title></item><x:item><title>u</title></x:item>"),
    Rss(u"<item><title xmlns:x='urn:x'/><x:title>u</x:title></item>"),
    Rss(u"<item><x:title xmlns:x=''>u</x:title></item>"),
    Rss(u"<item><a:b:title xmlns:a='urn:a'>u</a:b:title><title>t</title></item>"),
    Rss(u"<item><:title>u</:title><title>t</title></item>"),
    u"<!DOCTYPE rss><rss><channel><item/></channel></rss>",
    u"<?xml version='1.0'?><!doctype rss [<!ENTITY e 'x'>]><rss><channel><item/></channel></rss>",
    // What a tokenizer does not understand, or a text cut short anywhere.
    Rss(u"<item><title>t</title></itm>"),
    Rss(u"<item><title>t</title>"),
    Rss(u"<item a=1/>"),
    Rss(u"<item a/>"),
    Rss(u"<item a='1/>"),
    Rss(u"< item/>"),
    Rss(u"<item><!-- open"),
    Rss(u"<item><?pi"),
    Rss(u"<item><![CDATA[x"),
    u"<rss><channel><item><title>t",
    u"<rss><channel><item><title><![CDATA[t",
};

std::vector<Item> Items(const ScannedRss& scanned) {
    std::vector<Item> items;
    for (const ItemFields& f : scanned.items) {
        EXPECT_FALSE(f.htmlDescription);
        items.push_back({f.description, f.title, f.link, f.date, f.identity});
    }
    return items;
}

}  // namespace

TEST(RssItemScan, GivesTheItemsFieldsAndFeedTitleOfTheTree) {
    for (const AcceptedCase& c : Accepted) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::optional<ScannedRss> scanned = ScanRssItems(c.text);
        ASSERT_TRUE(scanned);
        EXPECT_EQ(scanned->feedTitle, c.feedTitle);
        EXPECT_EQ(scanned->count, c.count);
        EXPECT_EQ(Items(*scanned), c.items);
    }
}

TEST(RssItemScan, GivesNothingWhereTheParserWouldDecide) {
    for (const std::u16string& text : Refused) EXPECT_FALSE(ScanRssItems(text)) << testing::PrintToString(text);
}

TEST(RssItemScan, EndsOnEveryPrefixOfADocument) {
    // Any cut of an accepted text is read to its end without fault; only the whole gives all its items.
    const std::u16string& text = Accepted[7].text;
    for (size_t cut = 0; cut < text.size(); ++cut) {
        const std::optional<ScannedRss> scanned = ScanRssItems(std::u16string_view(text).substr(0, cut));
        EXPECT_TRUE(!scanned || scanned->items.empty()) << cut;
    }
}

TEST(RssItemScan, GivesNothingForNestingThatTheParserRefuses) {
    // An item's title at the deepest place the parser allows, and one place deeper.
    const auto nested = [](size_t around) {
        std::u16string text;
        for (size_t i = 0; i < around; ++i) text += u"<a>";
        text += u"<item><title>t</title></item>";
        for (size_t i = 0; i < around; ++i) text += u"</a>";
        return text;
    };
    const size_t deepest = static_cast<size_t>(MaxFeedElementDepth) - 2;
    const std::optional<ScannedRss> scanned = ScanRssItems(nested(deepest));
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->items.size(), 1u);
    EXPECT_FALSE(ScanRssItems(nested(deepest + 1)));
}

TEST(RssItemScan, LeavesATextDeclaringMorePrefixesThanFeedsDoToTheParser) {
    // Every prefixed name is looked up among the prefixes declared: their number is bounded.
    const auto declaring = [](size_t prefixes) {
        std::u16string text = u"<rss";
        for (size_t i = 0; i < prefixes; ++i) text += u" xmlns:p" + std::u16string(1, u'a' + i % 26) + u"x" +
                                                     std::u16string(1, u'a' + i / 26) + u"='u'";
        return text + u"><channel><item><title>t</title></item></channel></rss>";
    };
    const std::optional<ScannedRss> scanned = ScanRssItems(declaring(64));
    ASSERT_TRUE(scanned);
    EXPECT_EQ(scanned->items.size(), 1u);
    EXPECT_FALSE(ScanRssItems(declaring(65)));
}
