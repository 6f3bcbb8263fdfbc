// The count of start tags a text shows is never less than the elements a
// parser can find: what ends a name, end tags, prefixes, and a document
// type declaration, whose entities leave the count unknown.
#include "feeds/formats/ElementCeiling.h"
#include <gtest/gtest.h>

namespace {

struct CeilingCase {
    const char16_t* text;
    std::optional<size_t> plain, anyPrefix;
};

const CeilingCase Ceilings[] = {
    {u"", 0, 0},
    {u"item <item> </item> <items> <item-x> <item.y> <item_z> <itemq>", 1, 1},
    {u"<item\t/><item\r\n/><item/><item", 4, 4},
    {u"<item\u00e9>", 1, 1},  // a name that goes on beyond ASCII counts, never the other way round
    {u"<p:item></p:item><q:item/><\u00e9:item/>", 0, 3},
    {u"a='x:item' x:item <a/b:item> </p:item>", 0, 0},
    {u"<!-- <item> --><![CDATA[<x:item>]]>", 1, 2},
    {u"<!DOCTYPE rss><rss><item/></rss>", std::nullopt, std::nullopt},
    {u"<rss><!-- <!doctype x> --><item/></rss>", std::nullopt, std::nullopt},
};

}  // namespace

TEST(ElementCeiling, CountsEveryStartTagOfTheNameAndIsUnknownWithADocumentType) {
    for (const CeilingCase& c : Ceilings) {
        EXPECT_EQ(MostElementsNamed(c.text, u"item", false), c.plain) << testing::PrintToString(std::u16string(c.text));
        EXPECT_EQ(MostElementsNamed(c.text, u"item", true), c.anyPrefix) << testing::PrintToString(std::u16string(c.text));
    }
}

TEST(ElementCeiling, ALongRunBeforeAColonCountsAsAPrefix) {
    const std::u16string text = std::u16string(100000, u'a') + u":item>";
    EXPECT_EQ(MostElementsNamed(text, u"item", true), 1u);
}
