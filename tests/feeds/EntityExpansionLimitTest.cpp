#include "feeds/formats/EntityExpansionLimit.h"
#include "tests/feeds/EntityCases.h"
#include <gtest/gtest.h>
#include <string>

namespace {
class EntityExpansionLimitTest : public testing::TestWithParam<EntityCases::Case> {};
}  // namespace

TEST_P(EntityExpansionLimitTest, AcceptsOrRefuses) {
    // The cases are sized for this limit: eleven references to a hundred-character entity make
    // 1100 units, past 1000.
    EXPECT_EQ(EntityExpansionWithinLimit(GetParam().document, EntityCases::Limit), GetParam().accepted);
}

// GoogleTest needs these names unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Documents, EntityExpansionLimitTest, testing::ValuesIn(EntityCases::All()),
                         [](const testing::TestParamInfo<EntityCases::Case>& info) { return std::string(info.param.name); });

TEST(EntityExpansionLimit, DeepChainsAreRefusedWithoutExhaustingTheStack) {
    // Fully expanded, the chain yields one x, so its nesting, not its output, is what matters.
    std::u16string subset = u"<!ENTITY e0 \"x\">";
    for (int i = 1; i <= 100000; ++i)
        subset += u"<!ENTITY e" + EntityCases::Number(i) + u" \"&e" + EntityCases::Number(i - 1) + u";\">";
    EXPECT_FALSE(EntityExpansionWithinLimit(u"<!DOCTYPE r [" + subset + u"]><r>&e100000;</r>"));
}

TEST(EntityExpansionLimit, StaysLinearOnLongRuns) {
    // Only the last ampersand has a semicolon near; searching for one from each would be
    // quadratic.
    const std::u16string ampersands = u"<!DOCTYPE r [<!ENTITY a \"b\">]><r>" + std::u16string(4 << 20, u'&') + u";</r>";
    EXPECT_TRUE(EntityExpansionWithinLimit(ampersands));
    const std::u16string comments = EntityCases::Repeat(u"<!-- <!DOCTYPE x> -->", 200000) + u"<r/>";
    EXPECT_TRUE(EntityExpansionWithinLimit(comments));
    // One decoding turns each nine-unit piece into five, about a million units in all, under the
    // 4,194,304 passed below.
    const std::u16string references =
        u"<!DOCTYPE r [<!ENTITY a \"" + EntityCases::Repeat(u"&#38;#38;", 200000) + u"\">]><r>&a;</r>";
    EXPECT_TRUE(EntityExpansionWithinLimit(references, size_t(4) << 20));
}
