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

// A caller's matchers serve text after text: whatever the texts before it left in them, each text
// cleans as it does with fresh ones. The cases run forwards and then backwards, so that every case
// follows others of all kinds, and the random texts run after all of them.
TEST(CleanFeedText, KeptMatchersCleanAsFreshOnesDo) {
    const std::vector<CleanerCase> cases = LoadCleanerCases();
    std::vector<std::u16string> texts;
    for (const CleanerCase& c : cases) texts.push_back(c.input);
    for (auto c = cases.rbegin(); c != cases.rend(); ++c) texts.push_back(c->input);
    const char16_t* const pieces[] = {u"<a href=x>", u"</a>", u"<table y=1>", u"</table>", u"<a", u"<table",
        u" href=", u">", u"<", u"\n", u"w", u" ", u"-", u","};
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        for (size_t i = random() % 16; i > 0; --i) text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    PatternMatchers kept;
    for (const std::u16string& text : texts) {
        std::u16string fresh = text, reused = text;
        CleanFeedText(fresh);
        CleanFeedText(reused, kept);
        ASSERT_EQ(reused, fresh) << testing::PrintToString(text);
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
