#include "feeds/FeedReader.h"
#include "feeds/FeedWorker.h"
#include "tests/support/ComApartment.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/ProcessCounts.h"
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// Canned feeds: a URL names its behaviour. "fail" yields nothing; "stall"
// blocks in a network call until released (or, with "abortable", until the
// transfer handle is closed); any other URL yields one message per line of
// its body, "link|text".
class CannedFeeds final : public FeedOperations {
public:
    std::map<std::u16string, std::string> bodies;

    std::optional<FeedBody> DownloadFeed(FeedWorker& worker, const std::u16string& url) override {
        ++downloads;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++downloadsOf[url];
            downloadTimes.push_back(GetTickCount64());
        }
        if (url == u"fail" || failAll) return std::nullopt;
        if (url == u"stall" || url == u"abortable") {
            if (url == u"abortable") worker.CurrentTransfer().Exchange(releaseStall.Get());
            stalled = true;
            worker.Blocking([&] { releaseStall.Wait(INFINITE); });
            if (void* transfer = worker.CurrentTransfer().Exchange(nullptr)) CloseTransfer(transfer);
            ++stallsEnded;
            return std::nullopt;
        }
        auto body = bodies.find(url);
        if (body == bodies.end()) return std::nullopt;
        return FeedBody(body->second.data(), body->second.size());
    }

    std::u16string DecodeFeedText(const FeedBody& body) override {
        return std::u16string(body.Data(), body.Data() + body.Length());
    }

    void ExtractItems(FeedWorker&, const std::u16string& text, std::vector<FeedMessage>& passList) override {
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(u'\n', start);
            if (end == std::u16string::npos) end = text.size();
            const std::u16string line = text.substr(start, end - start);
            const size_t bar = line.find(u'|');
            passList.push_back({SharedText(line.substr(0, bar)), SharedText(line.substr(bar + 1))});
            start = end + 1;
        }
    }

    void CloseTransfer(void* handle) override {
        ++closes;
        SetEvent(static_cast<HANDLE>(handle));
    }

    std::vector<ULONGLONG> DownloadTimes() {
        std::lock_guard<std::mutex> guard(mutex_);
        return downloadTimes;
    }

    int DownloadsOf(const std::u16string& url) {
        std::lock_guard<std::mutex> guard(mutex_);
        return downloadsOf[url];
    }

    AutoResetEvent releaseStall;
    std::atomic<int> downloads{0}, closes{0}, stallsEnded{0};
    std::atomic<bool> stalled{false};
    std::atomic<bool> failAll{false};

private:
    std::mutex mutex_;
    std::map<std::u16string, int> downloadsOf;
    std::vector<ULONGLONG> downloadTimes;
};

class FeedReaderTest : public testing::Test {
protected:
    FeedReaderTest() : feeds(std::make_shared<CannedFeeds>()) {
        feeds->bodies[u"one"] = "l1|first\nl2|second";
        feeds->bodies[u"three"] = "l3|third";
    }

    std::unique_ptr<FeedReader> MakeReader(int32_t refreshPeriod = 1800000) {
        auto reader = std::make_unique<FeedReader>(window.Handle(), feeds);
        reader->RefreshPeriod = refreshPeriod;
        return reader;
    }

    int Notices() const { return window.Count(WM_TICKER_NEXT); }
    bool WaitForNotices(int count, DWORD timeout = 5000) {
        return window.PumpUntil([&] { return Notices() >= count; }, timeout);
    }
    static std::u16string NextText(FeedReader& reader) { return std::u16string(reader.NextMessage().Text.View()); }

    static DWORD Elapsed(ULONGLONG since) { return static_cast<DWORD>(GetTickCount64() - since); }

    ComApartment apartment;
    NoticeWindow window;
    std::shared_ptr<CannedFeeds> feeds;
};

}  // namespace

TEST_F(FeedReaderTest, MakesOneXmlDocumentThatParsesSynchronouslyAndValidates) {
    auto reader = MakeReader();
    ASSERT_NE(reader->XmlDocument(), nullptr);
    VARIANT_BOOL value = VARIANT_FALSE;
    reader->XmlDocument()->get_validateOnParse(&value);
    EXPECT_EQ(value, VARIANT_TRUE);
    reader->XmlDocument()->get_async(&value);
    EXPECT_EQ(value, VARIANT_FALSE);
    reader->XmlDocument()->get_resolveExternals(&value);
    EXPECT_EQ(value, VARIANT_FALSE);
}

TEST_F(FeedReaderTest, WorksWithoutAnXmlDocumentWhenComIsNotInitialised) {
    std::unique_ptr<FeedReader> reader;
    std::thread([&] { reader = MakeReader(); }).join();  // a thread that never joined an apartment
    EXPECT_EQ(reader->XmlDocument(), nullptr);
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(NextText(*reader), u"first");
}

TEST_F(FeedReaderTest, DoesNothingBeforeTheFirstRestart) {
    auto reader = MakeReader();
    window.PumpFor(100);
    EXPECT_EQ(feeds->downloads, 0);
    EXPECT_EQ(Notices(), 0);
    EXPECT_EQ(NextText(*reader), u"Connecting...");
}

TEST_F(FeedReaderTest, APassStoresTheFeedsInListOrderPassingOverAFailingOne) {
    auto reader = MakeReader();
    reader->Restart(u"one URL fail URL three URL ");
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(reader->Store().Size(), 3u);
    const FeedMessage first = reader->NextMessage();
    EXPECT_EQ(first.Link.View(), u"l1");
    EXPECT_EQ(first.Text.View(), u"first");
    EXPECT_EQ(NextText(*reader), u"second");
    EXPECT_EQ(NextText(*reader), u"third");
    EXPECT_EQ(NextText(*reader), u"first");
    // One pass only: the next waits half an hour.
    window.PumpFor(100);
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(feeds->downloads, 3);
}

TEST_F(FeedReaderTest, APassWhoseFeedsAllFailEmptiesTheStoreAndStillPosts) {
    auto reader = MakeReader(200);
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    ASSERT_EQ(reader->Store().Size(), 2u);
    reader->NextMessage();
    feeds->failAll = true;
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(reader->Store().Size(), 0u);
    EXPECT_EQ(NextText(*reader), u"Connecting...");
    EXPECT_EQ(reader->Store().Cursor(), 0u);
}

TEST_F(FeedReaderTest, RefreshPeriodZeroStartsTheNextPassAtOnce) {
    auto reader = MakeReader(0);
    reader->Restart(u"three");
    EXPECT_TRUE(WaitForNotices(20, 3000));
}

TEST_F(FeedReaderTest, ANewRefreshPeriodAppliesFromTheNextWaitOnly) {
    auto reader = MakeReader(600);
    reader->Restart(u"three");
    ASSERT_TRUE(WaitForNotices(1));
    // The worker posts before it reads the period for its wait; give it time to
    // be inside that wait, or a busy machine lets the change reach it first.
    window.PumpFor(200);
    reader->RefreshPeriod = 0;
    // Timed by the worker's own downloads, so a slow pump cannot blur it: the
    // wait in progress kept its 600 ms, the ones after it are gone.
    ASSERT_TRUE(window.PumpUntil([&] { return feeds->downloads >= 12; }, 5000));
    const std::vector<ULONGLONG> times = feeds->DownloadTimes();
    EXPECT_GE(times[1] - times[0], 550u);
    EXPECT_LT(times[11] - times[2], 2000u);
}

TEST_F(FeedReaderTest, RestartDuringALongWaitReturnsAtOnceAndFetchesAgain) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    const ULONGLONG start = GetTickCount64();
    reader->Restart(u"three");
    EXPECT_LT(Elapsed(start), 1000u);
    EXPECT_EQ(NextText(*reader), u"Connecting...");
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(NextText(*reader), u"third");
    window.PumpFor(100);
    EXPECT_EQ(feeds->DownloadsOf(u"one"), 1);  // the old worker ended without another pass
}

TEST_F(FeedReaderTest, TwoRestartsInARowEachLeaveAnEmptyStore) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    reader->Restart(u"one");
    EXPECT_EQ(reader->Store().Size(), 0u);
    reader->Restart(u"three");
    EXPECT_EQ(reader->Store().Size(), 0u);
    EXPECT_EQ(NextText(*reader), u"Connecting...");
    ASSERT_TRUE(window.PumpUntil([&] { return reader->Store().Size() == 1; }, 5000));
    EXPECT_EQ(NextText(*reader), u"third");
}

TEST_F(FeedReaderTest, TheCursorCarriesOverARestart) {
    feeds->bodies[u"ten"] = "a|0\na|1\na|2\na|3\na|4\na|5\na|6\na|7\na|8\na|9";
    auto reader = MakeReader();
    reader->Restart(u"ten");
    ASSERT_TRUE(WaitForNotices(1));
    for (int i = 0; i < 4; ++i) reader->NextMessage();
    reader->Restart(u"ten");
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(NextText(*reader), u"4");
}

TEST_F(FeedReaderTest, DestructionDuringAWaitReturnsPromptly) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    const ULONGLONG start = GetTickCount64();
    reader.reset();
    EXPECT_LT(Elapsed(start), 500u);
}

TEST_F(FeedReaderTest, DestructionClosesTheTransferInProgressOnce) {
    auto reader = MakeReader();
    reader->Restart(u"abortable");
    ASSERT_TRUE(window.PumpUntil([&] { return feeds->stalled.load(); }, 5000));
    const ULONGLONG start = GetTickCount64();
    reader.reset();
    EXPECT_LT(Elapsed(start), 500u);
    EXPECT_EQ(feeds->closes, 1);
    EXPECT_EQ(feeds->stallsEnded, 1);  // the worker had ended when destruction returned
}

TEST_F(FeedReaderTest, DestructionDoesNotWaitForATransferThatCannotBeAborted) {
    auto reader = MakeReader();
    reader->Restart(u"stall");
    ASSERT_TRUE(window.PumpUntil([&] { return feeds->stalled.load(); }, 5000));
    const ULONGLONG start = GetTickCount64();
    reader.reset();
    EXPECT_LT(Elapsed(start), 100u);
    EXPECT_EQ(feeds->stallsEnded, 0);
    // The worker ends by itself once the call returns, touching nothing of the reader.
    feeds->releaseStall.Set();
    EXPECT_TRUE(window.PumpUntil([&] { return feeds->stallsEnded == 1; }, 5000));
    window.PumpFor(50);
    EXPECT_EQ(Notices(), 0);
}

TEST_F(FeedReaderTest, RestartDoesNotHangOnAStuckTransferAndTheOldWorkerStoresNothing) {
    auto reader = MakeReader();
    reader->Restart(u"stall");
    ASSERT_TRUE(window.PumpUntil([&] { return feeds->stalled.load(); }, 5000));
    const ULONGLONG start = GetTickCount64();
    reader->Restart(u"one");
    EXPECT_LT(Elapsed(start), 500u);
    ASSERT_TRUE(WaitForNotices(1));
    feeds->releaseStall.Set();
    ASSERT_TRUE(window.PumpUntil([&] { return feeds->stallsEnded == 1; }, 5000));
    window.PumpFor(50);
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(reader->Store().Size(), 2u);
}

TEST_F(FeedReaderTest, ThousandsOfRestartsAndDestructionsLeakNoHandleOrThread) {
    feeds->bodies[u"big"] = std::string(4000, 'x');
    const char16_t* lists[] = {u"one", u"one URL three", u"fail URL big", u""};
    auto cycles = [&](int count) {
        for (int cycle = 0; cycle < count; ++cycle) {
            auto reader = MakeReader(cycle % 3 == 0 ? 0 : 1800000);
            reader->Restart(lists[cycle % 4]);
            if (cycle % 2) reader->Restart(lists[(cycle + 1) % 4]);
            if (cycle % 50 == 0) window.PumpFor(1);
        }
        window.PumpFor(50);
    };
    cycles(20);  // the first XML document loads MSXML, which keeps a few handles of its own
    const DWORD handlesBefore = ProcessHandleCount();
    const DWORD threadsBefore = ProcessThreadCount();
    ASSERT_GT(handlesBefore, 0u);
    cycles(3000);
    EXPECT_EQ(ProcessHandleCount(), handlesBefore);
    EXPECT_EQ(ProcessThreadCount(), threadsBefore);
}
