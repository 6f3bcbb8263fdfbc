#include "ticker/MessageHistory.h"
#include "ticker/TickerState.h"
#include <gtest/gtest.h>
#include <string>

namespace {

FeedMessage News(int n) {
    const std::u16string text = u"news " + std::u16string(1, char16_t(u'0' + n % 10)) + std::u16string(n / 10, u'!');
    return FeedMessage{SharedText(u"http://127.0.0.1/" + text), SharedText(text)};
}

std::u16string TextOf(const std::optional<FeedMessage>& message) {
    return message ? std::u16string(message->Text.View()) : u"(none)";
}

// Back and forth through what was shown, and the store's turn again at the end.
TEST(MessageHistoryTest, StepsBackAndForwardThroughTheRound) {
    MessageHistory history;
    EXPECT_EQ(TextOf(history.Back()), u"(none)");
    for (int n = 0; n < 3; ++n) history.Taken(News(n));
    EXPECT_EQ(TextOf(history.Back()), u"news 1");
    EXPECT_EQ(TextOf(history.Back()), u"news 0");
    EXPECT_EQ(TextOf(history.Back()), u"(none)");
    EXPECT_EQ(TextOf(history.Forward()), u"news 1");
    EXPECT_EQ(TextOf(history.Forward()), u"news 2");
    // The last one shows: the next comes from the store.
    EXPECT_EQ(TextOf(history.Forward()), u"(none)");
    history.Taken(News(3));
    EXPECT_EQ(TextOf(history.Back()), u"news 2");
}

// A placeholder is not kept; Back from it returns to the last news.
TEST(MessageHistoryTest, KeepsNoPlaceholder) {
    MessageHistory history;
    history.Taken(News(0));
    history.Taken(PlaceholderMessage());
    history.Taken(FeedMessage{SharedText(u""), SharedText(NoSubscriptionsText)});
    EXPECT_EQ(history.Size(), 1u);
    EXPECT_EQ(TextOf(history.Back()), u"news 0");
    EXPECT_EQ(TextOf(history.Back()), u"(none)");
}

// However long the ticker runs, what it keeps stays bounded, the newest kept.
TEST(MessageHistoryTest, KeepsTheNewestWithinItsCapacity) {
    MessageHistory history;
    const int taken = int(MessageHistory::Capacity) + 10;
    for (int n = 0; n < taken; ++n) history.Taken(News(n));
    EXPECT_EQ(history.Size(), MessageHistory::Capacity);
    std::optional<FeedMessage> oldest, back;
    while ((back = history.Back())) oldest = back;
    EXPECT_EQ(TextOf(oldest), std::u16string(News(taken - int(MessageHistory::Capacity)).Text.View()));
    history.Clear();
    EXPECT_EQ(history.Size(), 0u);
    EXPECT_EQ(TextOf(history.Forward()), u"(none)");
}

}  // namespace
