// The strip when no feed of the list can be read: "Connecting..." only until
// the list's first pass has ended, then one "Cannot read" message for each
// failed feed, which the next pass with news replaces at once.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "platform/AutoResetEvent.h"
#include "platform/UniqueHandle.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/GadgetFixture.h"
#include <atomic>

namespace {

std::string Text(const FeedMessage& message) {
    return std::string(message.Text.View().begin(), message.Text.View().end());
}

// "/held" answers only when the test lets it: 404 until the feed is ready,
// then a feed; any other path is not found.
class FailedFeedsTest : public GadgetFixture {
protected:
    FailedFeedsTest() : server([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}
    // The passes go on until the control goes: a request held then is let go.
    ~FailedFeedsTest() override { SetEvent(done.Get()); }

    void Answer(LoopbackHttpServer::Exchange& exchange) {
        if (exchange.Path() == "/held") {
            arrived.Set();
            const HANDLE either[] = {release.Get(), done.Get()};
            if (WaitForMultipleObjects(2, either, FALSE, TimeBudget::Arrival()) != WAIT_OBJECT_0) return;
        }
        if (exchange.Path() == "/held" && feedReady)
            exchange.Send(LoopbackHttpServer::Response(
                200, "<rss version=\"2.0\"><channel><item><link>http://news/1</link><description>news</description>"
                     "</item></channel></rss>"));
        else
            exchange.Send(LoopbackHttpServer::Response(404, "<html>gone</html>"));
    }

    HRESULT SetList(const std::string& list) {
        const Bstr urls(std::wstring(list.begin(), list.end()));
        return gadget->put_FeedURLs(urls.Get());
    }

    bool ShowsSoon(const std::string& text) {
        return PumpMessagesUntil([&] { return Text(control->CurrentMessage()) == text; }, TimeBudget::Arrival());
    }

    AutoResetEvent arrived, release;
    const UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> feedReady{false};
    LoopbackHttpServer server;
};

}  // namespace

TEST_F(FailedFeedsTest, EachFailedFeedTellsWhyUntilNewsComes) {
    // Passes follow each other at once, each waiting for the test at "/held".
    control->Reader()->SetRefreshPeriod(0);
    const std::string held = server.UrlNarrow("/held");
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
    ASSERT_EQ(SetList("http://user:secret@" + held.substr(7) + " URL " + refused + " URL "), S_OK);

    // The first pass has not ended: the strip still connects.
    ASSERT_TRUE(arrived.Wait(TimeBudget::Arrival()));
    Dispatch(WM_TICKER_NEXT);
    EXPECT_EQ(Text(control->CurrentMessage()), "Connecting...");
    EXPECT_EQ(control->Reader()->NextMessage(), PlaceholderMessage());

    release.Set();
    ASSERT_TRUE(ShowsSoon("Cannot read " + held + ": HTTP status 404"));
    EXPECT_EQ(control->CurrentMessage().Link.View(), std::u16string(held.begin(), held.end()));
    // It holds the place of news: the next notice (the worker's, or the end of a wait) takes the next one.
    EXPECT_TRUE(control->ReadyForNext());
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    ASSERT_TRUE(ShowsSoon("Cannot read " + refused + ": cannot connect"));

    // The next pass reads the feed: its news replaces the failures at once.
    ASSERT_TRUE(arrived.Wait(TimeBudget::Arrival()));
    feedReady = true;
    release.Set();
    ASSERT_TRUE(ShowsSoon("news"));
    EXPECT_FALSE(control->ReadyForNext());
    const std::vector<FeedStatus> statuses = control->Reader()->FeedStatuses();
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].OutcomeText(), u"read: 1 message (RSS)");
    EXPECT_EQ(statuses[1].OutcomeText(), u"cannot connect");
}
