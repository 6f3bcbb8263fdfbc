#include "tests/text/CleanerCases.h"
#include "tests/text/StdRegexReference.h"
#include "text/CleanFeedText.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

namespace {

class CleanFeedTextTest : public testing::TestWithParam<CleanerCase> {};

TEST_P(CleanFeedTextTest, GivesTheExpectedLine) {
    std::u16string text = GetParam().input;
    CleanFeedText(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CleanFeedTextTest, testing::ValuesIn(LoadCleanerCases()));

// The plain rows run in groups of one pass each and runs collapse without the machine; the result
// must be the one of the rows applied one by one with the standard engine.
TEST(CleanFeedText, AgreesWithTheRowsOneByOne) {
    const char16_t* const pieces[] = {u"&", u"amp;", u"quot;", u"&amp;", u"&#", u"x3c;", u"60;", u"lt;", u"gt;",
        u"nbsp;", u"mdash", u";", u"|", u"\r", u"\n", u"\t", u" ", u"  ", u"-", u" -", u",", u"<", u">", u"<b>",
        u"<a href=x>", u"</a>", u"<table y=1>", u"</table>", u"<![CDATA[", u"]]> ", u"w", u"\u0416"};
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const size_t count = random() % 24;
        for (size_t i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        std::u16string expected = text;
        StdRegexCleanFeedText(expected);
        std::u16string cleaned = text;
        CleanFeedText(cleaned);
        ASSERT_EQ(cleaned, expected) << testing::PrintToString(text);
    }
}

// The compiled patterns are shared: first use from many threads at once must be safe.
TEST(CleanFeedText, ThreadsCleanAtTheSameTime) {
    const std::vector<CleanerCase> cases = LoadCleanerCases();
    std::vector<std::thread> threads;
    std::vector<int> failures(8);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (const CleanerCase& c : cases) {
                    std::u16string text = c.input;
                    CleanFeedText(text);
                    if (text != c.expected) ++failures[t];
                }
        });
    for (std::thread& thread : threads) thread.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
