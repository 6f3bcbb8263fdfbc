#include "feeds/EntityExpansionLimit.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Laughs(int levels, int fanOut) {
    std::u16string subset = u"<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= levels; ++i) {
        subset += u"<!ENTITY lol" + std::u16string(1, u'0' + i) + u" \"";
        for (int j = 0; j < fanOut; ++j) subset += u"&lol" + std::u16string(1, u'0' + i - 1) + u";";
        subset += u"\">";
    }
    return u"<?xml version=\"1.0\"?><!DOCTYPE rss [" + subset + u"]><rss><x>&lol" +
           std::u16string(1, u'0' + levels) + u";</x></rss>";
}

struct Case {
    const char* name;
    std::u16string document;
    bool accepted;
};

class EntityExpansionLimitTest : public testing::TestWithParam<Case> {};

}  // namespace

TEST_P(EntityExpansionLimitTest, AcceptsOrRefuses) {
    EXPECT_EQ(EntityExpansionWithinLimit(GetParam().document, 1000), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, EntityExpansionLimitTest,
    testing::Values(
        Case{"NoDoctype", u"<rss>&amp;&lt;&unknown;</rss>", true},
        Case{"ExternalDtdOnly", u"<!DOCTYPE rss SYSTEM \"x[y].dtd\"><rss/>", true},
        Case{"SmallInternalEntities", u"<!DOCTYPE rss [<!ENTITY a \"AB\"><!ENTITY b \"&a;&a;\">]><rss>&b;&b;</rss>", true},
        Case{"SmallLaughs", Laughs(2, 10), true},
        Case{"BillionLaughs", Laughs(9, 10), false},
        Case{"QuadraticBlowUp",
             u"<!DOCTYPE rss [<!ENTITY a \"" + std::u16string(100, u'a') + u"\">]><rss>" +
                 std::u16string(u"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;") + u"</rss>",
             false},
        Case{"SelfReference", u"<!DOCTYPE rss [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><rss>&a;</rss>", false},
        Case{"ParameterEntityBomb",
             u"<!DOCTYPE rss [<!ENTITY % p \"" + std::u16string(400, u'p') +
                 u"\"><!ENTITY % q \"%p;%p;%p;\">%q;]><rss/>",
             false},
        Case{"EntityInsideACommentIsNoDeclaration",
             u"<!DOCTYPE rss [<!-- <!ENTITY a \"" + std::u16string(2000, u'a') + u"\"> -->]><rss>&a;</rss>", true},
        Case{"ExternalEntityExpandsToNothing",
             u"<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///c:/secret.txt\">]><rss>&x;&x;</rss>", true},
        Case{"UnterminatedSubset", u"<!DOCTYPE rss [<!ENTITY a \"b\">", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EntityExpansionLimit, DeepChainsAreRefusedWithoutExhaustingTheStack) {
    std::u16string subset = u"<!ENTITY e0 \"x\">";
    for (int i = 1; i <= 100000; ++i)
        subset += u"<!ENTITY e" + Number(i) +
                  u" \"&e" + Number(i - 1) + u";\">";
    EXPECT_FALSE(EntityExpansionWithinLimit(u"<!DOCTYPE r [" + subset + u"]><r>&e100000;</r>"));
}

TEST(EntityExpansionLimit, StaysLinearOnAmpersandsWithoutSemicolons) {
    const std::u16string document = u"<!DOCTYPE r [<!ENTITY a \"b\">]><r>" + std::u16string(4 << 20, u'&') + u";</r>";
    EXPECT_TRUE(EntityExpansionWithinLimit(document));
}
