#include "tests/text/CleanerCases.h"
#include "text/CleanFeedText.h"

#include <gtest/gtest.h>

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
