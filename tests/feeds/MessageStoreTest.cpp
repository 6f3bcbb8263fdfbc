/*
 * Checks the message store's hand-out order and the shared text its messages are made of. A pass's
 * messages go in as one list through Replace, and Take reads them back one at a time, moving a
 * cursor that the store keeps from one pass to the next. Several tests therefore read a set number
 * of messages first, then store a new list and see where reading resumes. The last test runs the
 * same two calls on two threads at once.
 */
#include "feeds/store/MessageStore.h"
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <iostream>
#include <string>
#include <thread>

namespace {

FeedMessage Message(const std::u16string& text) { return {SharedText(u"http://x/" + text), SharedText(text)}; }

std::vector<FeedMessage> Messages(const std::u16string& prefix, int count) {
    std::vector<FeedMessage> list;
    // The suffix is a single character counted up from '0', so count may be at most 10: an
    // eleventh message would end in ':' rather than a digit.
    for (int i = 0; i < count; ++i) list.push_back(Message(prefix + std::u16string(1, u'0' + i)));
    return list;
}

std::u16string Take(MessageStore& store) { return std::u16string(store.NextMessage().Text.View()); }

// A pass's messages into the store, its feeds' statuses left as they are.
void Replace(MessageStore& store, std::vector<FeedMessage> messages) {
    std::vector<FeedStatus> statuses = store.Statuses();
    store.ReplaceMessages(std::move(messages), statuses);
}

}  // namespace

TEST(SharedText, CopiesShareCharactersAndCompareByValue) {
    SharedText a(u"Hello");
    SharedText b = a;
    EXPECT_EQ(a.CStr(), b.CStr());
    EXPECT_EQ(b, std::u16string_view(u"Hello"));
    EXPECT_EQ(a, SharedText(u"Hello"));
    EXPECT_EQ(b.CStr()[5], 0);
    a = SharedText();
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.CStr()[0], 0);
    // Giving a new value to one holder must leave the characters alive for the other.
    EXPECT_EQ(b.View(), u"Hello");
    SharedText c = std::move(b);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(c.View(), u"Hello");
    // Self-assignment must not drop the characters before taking them again.
    c = c;
    EXPECT_EQ(c.View(), u"Hello");
}

TEST(MessageStore, EmptyStoreHandsOutThePlaceholderAndKeepsTheCursor) {
    MessageStore store;
    for (int i = 0; i < 3; ++i) {
        const FeedMessage m = store.NextMessage();
        EXPECT_EQ(m.Text.View(), u"Connecting...");
        EXPECT_TRUE(m.Link.Empty());
    }
    Replace(store, Messages(u"m", 3));
    EXPECT_EQ(Take(store), u"m0");
}

TEST(MessageStore, HandsOutMessagesInTurnWithWrapAround) {
    MessageStore store;
    Replace(store, Messages(u"m", 3));
    for (const char16_t* expected : {u"m0", u"m1", u"m2", u"m0", u"m1"}) EXPECT_EQ(Take(store), expected);
    // The sixth read: five came before it, and 5 mod 3 is index 2.
    const FeedMessage m = store.NextMessage();
    EXPECT_EQ(m.Link.View(), u"http://x/m2");
}

// The cursor equals taken here, since no case reads past the end of the old list. With 2 taken,
// three new messages continue at new2; with only two, index 2 is out of range and reading starts
// again at new0.
struct ReplaceCase {
    int before;         // messages in the store
    int taken;          // messages handed out before the replacement
    int after;          // messages of the new pass
    const char16_t* next;
};

class ReplaceMessagesTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceMessagesTest, KeepsTheCursorWhileItIsInRange) {
    const ReplaceCase& c = GetParam();
    MessageStore store;
    Replace(store, Messages(u"old", c.before));
    for (int i = 0; i < c.taken; ++i) store.NextMessage();
    Replace(store, Messages(u"new", c.after));
    EXPECT_EQ(Take(store), c.next);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceMessagesTest, testing::Values(
    ReplaceCase{5, 2, 3, u"new2"},
    ReplaceCase{5, 2, 2, u"new0"},
    ReplaceCase{5, 2, 0, u"Connecting..."},
    ReplaceCase{3, 0, 1, u"new0"},
    ReplaceCase{0, 0, 4, u"new0"}));

TEST(MessageStore, EmptyingKeepsTheCursorForTheNextPass) {
    MessageStore store;
    Replace(store, Messages(u"old", 6));
    for (int i = 0; i < 4; ++i) store.NextMessage();
    bool ranLocked = false;
    store.Empty([&] { ranLocked = true; });
    EXPECT_TRUE(ranLocked);
    EXPECT_EQ(Take(store), u"Connecting...");
    Replace(store, Messages(u"new", 10));
    // Four reads left the cursor at 4, and neither emptying nor the placeholder read moved it. A
    // reset would give new0, a counted placeholder new5.
    EXPECT_EQ(Take(store), u"new4");
}

TEST(MessageStore, AReaderNeverSeesAMixtureOfTwoPasses) {
    // Two passes of equal size whose messages name their pass; a reader that
    // saw a half-replaced store would find the cursor rule broken or a text
    // out of step with its link. The writer starts once the reader reads, so
    // the two overlap however the threads are scheduled.
    MessageStore store;
    const auto a = Messages(u"a", 7);
    const auto b = Messages(u"b", 7);
    std::promise<void> readerStarted;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        readerStarted.get_future().wait();
        // Replace takes its list by value, so a and b stay intact for every round; their copies
        // share characters with what the reader holds.
        for (int i = 0; i < 20000; ++i) Replace(store, i % 2 ? a : b);
        done = true;
    });
    int seen = 0, passMessages = 0;
    while (!done) {
        const FeedMessage m = store.NextMessage();
        const std::u16string text(m.Text.View());
        // The placeholder has an empty link, so the pairing check below cannot apply to it.
        if (text != u"Connecting...") {
            ASSERT_EQ(std::u16string(m.Link.View()), u"http://x/" + text);
            ASSERT_TRUE((text[0] == u'a' || text[0] == u'b') && text.size() == 2);
            ++passMessages;
        }
        // Only the first read may release the writer, as setting a promise twice throws.
        if (++seen == 1) readerStarted.set_value();
    }
    writer.join();
    EXPECT_GT(seen, 1);
    std::cout << seen << " reads, " << passMessages << " of them while a pass was stored\n";
}
