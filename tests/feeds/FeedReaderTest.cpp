#include "feeds/worker/FeedReader.h"
#include "feeds/worker/FeedWorker.h"
#include "kit/Module.h"
#include "platform/AutoResetEvent.h"
#include "platform/Thread.h"
#include "platform/UniqueHandle.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/ComApartment.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <mutex>

namespace {

// The notice the tests give their readers.
constexpr UINT PassNotice = WM_APP + 7;

// Canned feeds: a URL names its behaviour. "fail" yields nothing, "once"
// yields a message the first time only; "stall" blocks in a call that only
// the test ends; "gated" blocks until the test opens the gate; "download"
// waits for the worker's stop, as a download waits for its transfer;
// "hungry" runs out of memory halfway through its items; any other URL
// yields one message per line of its body, "link|text". Each of the waits
// raises "inside the call".
class CannedFeeds final : public FeedOperations {
public:
    std::map<std::u16string, std::string> bodies;
    // Feeds fetched at once; one keeps a pass's feeds in list order, so a
    // body changed while the pass is held is the one its later feeds get.
    size_t atOnce = 4;
    size_t FeedsAtOnce() const override { return atOnce; }

    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery&) override {
        FeedAnswer answer;
        answer.body = Body(control, url);
        return answer;
    }

    FeedReading Read(WorkerControl&, IXMLDOMDocument*, FeedBody body, const std::u16string&,
                     std::vector<FeedMessage>& passList) override {
        const std::u16string text(body.Data(), body.Data() + body.Length());
        size_t start = 0;
        for (int line = 0; start < text.size(); ++line) {
            size_t end = text.find(u'\n', start);
            if (end == std::u16string::npos) end = text.size();
            const std::u16string item = text.substr(start, end - start);
            const size_t bar = item.find(u'|');
            std::unique_ptr<AllocationFailure> exhausted;
            if (item.substr(bar + 1) == u"exhausted") exhausted = std::make_unique<AllocationFailure>(0);
            passList.push_back({SharedText(item.substr(0, bar)), SharedText(item.substr(bar + 1))});
            start = end + 1;
        }
        return {};
    }

    int DownloadsOf(const std::u16string& url) {
        std::lock_guard<std::mutex> guard(mutex_);
        return downloadsOf[url];
    }

    AutoResetEvent releaseStall, insideCall;
    const UniqueHandle gate{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> downloads{0}, stallsEnded{0};

private:
    std::optional<FeedBody> Body(WorkerControl& control, const std::u16string& url) {
        ++downloads;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++downloadsOf[url];
        }
        if (url == u"fail") return std::nullopt;
        if (url == u"once") return DownloadsOf(url) == 1 ? std::optional<FeedBody>(FeedBody("o|once", 6)) : std::nullopt;
        if (url == u"gated") {
            control.Blocking([&] {
                insideCall.Set();
                WaitForSingleObject(gate.Get(), TimeBudget::Arrival());
            });
            return std::nullopt;
        }
        if (url == u"stall") {
            control.Blocking([&] {
                insideCall.Set();
                releaseStall.Wait(INFINITE);
            });
            ++stallsEnded;
            return std::nullopt;
        }
        if (url == u"download") {
            // As a real download waits for its transfer: until a stop, if nothing comes.
            insideCall.Set();
            WaitForSingleObject(control.StopEvent(), TimeBudget::Arrival());
            ++stallsEnded;
            return std::nullopt;
        }
        auto body = bodies.find(url);
        if (body == bodies.end()) return std::nullopt;
        return FeedBody(body->second.data(), body->second.size());
    }

    std::mutex mutex_;
    std::map<std::u16string, int> downloadsOf;
};

class FeedReaderTest : public testing::Test {
protected:
    FeedReaderTest() : feeds(std::make_shared<CannedFeeds>()) {
        feeds->bodies[u"one"] = "l1|first\nl2|second";
        feeds->bodies[u"three"] = "l3|third";
        feeds->bodies[u"hungry"] = "h|before\nh|exhausted\nh|after";
    }

    std::unique_ptr<FeedReader> MakeReader(int32_t refreshPeriod = 1800000) {
        auto reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, feeds);
        reader->SetRefreshPeriod(refreshPeriod);
        return reader;
    }

    int Notices() const { return window.Count(PassNotice); }
    bool WaitForNotices(int count) {
        return window.PumpUntil([&] { return Notices() >= count; }, TimeBudget::Arrival());
    }
    bool WaitInsideCall() { return feeds->insideCall.Wait(TimeBudget::Arrival()); }
    // Every worker thread, also one that was let go, holds the module while it
    // runs: once the unload check says yes, no thread of ours is left.
    bool WaitForWorkersToEnd() {
        return window.PumpUntil([] { return Module::LockCount() == 0; }, TimeBudget::Arrival());
    }
    static std::u16string NextText(FeedReader& reader) { return std::u16string(reader.NextMessage().Text.View()); }

    static DWORD Elapsed(ULONGLONG since) { return static_cast<DWORD>(GetTickCount64() - since); }

    ComApartment apartment;
    NoticeWindow window;
    std::shared_ptr<CannedFeeds> feeds;
};

// A worker alone, reporting to a stand-in for its reader: it records the
// passes and tells when the worker has read the period of a wait.
class RecordingReceiver final : public PassReceiver {
public:
    void PassFinished(std::vector<FeedMessage> passList, std::vector<FeedStatus>) override {
        std::lock_guard<std::mutex> guard(mutex_);
        passes.push_back({GetTickCount64(), passList.size()});
    }
    int32_t RefreshPeriod() const override {
        const int32_t value = period.load();
        periodRead.Set();
        return value;
    }
    ComPtr<IXMLDOMDocument> XmlDocument() const override { return {}; }

    struct Pass {
        ULONGLONG time;
        size_t messages;
    };
    std::vector<Pass> Passes() {
        std::lock_guard<std::mutex> guard(mutex_);
        return passes;
    }

    std::atomic<int32_t> period{0};
    mutable AutoResetEvent periodRead;

private:
    std::mutex mutex_;
    std::vector<Pass> passes;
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
    window.PumpFor(TimeBudget::Quiet());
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
    window.PumpFor(TimeBudget::Quiet());
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(feeds->downloads, 3);
}

TEST_F(FeedReaderTest, APassWhoseFeedsAllFailTellsWhyFeedByFeedAndStillPosts) {
    auto reader = MakeReader(200);
    reader->Restart(u"once URL fail");
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(reader->Store().Size(), 1u);
    // Taken before the second pass, or (on a crowded machine) after it; the
    // outcome is the same.
    reader->NextMessage();
    ASSERT_TRUE(WaitForNotices(2));
    // The feeds that gave nothing hold the place of news, in list order.
    ASSERT_EQ(reader->Store().Size(), 2u);
    const FeedMessage first = reader->NextMessage();
    EXPECT_EQ(first, (FeedMessage{u"once", u"Cannot read once: transfer failed (error 0)", true}));
    EXPECT_EQ(NextText(*reader), u"Cannot read fail: transfer failed (error 0)");
    EXPECT_EQ(reader->FeedStatuses()[1].OutcomeText(), u"transfer failed (error 0)");
}

TEST_F(FeedReaderTest, RefreshPeriodZeroStartsTheNextPassAtOnce) {
    auto reader = MakeReader(0);
    reader->Restart(u"three");
    EXPECT_TRUE(WaitForNotices(20));
}

TEST_F(FeedReaderTest, RestartDuringALongWaitReturnsAtOnceAndFetchesAgain) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(reader->Restart(u"gated URL three"));
    EXPECT_LT(Elapsed(start), TimeBudget::Stop());
    EXPECT_EQ(NextText(*reader), u"Connecting...");
    SetEvent(feeds->gate.Get());
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(NextText(*reader), u"third");
    EXPECT_EQ(feeds->DownloadsOf(u"one"), 1);  // the old worker ended without another pass
}

// A pass at once in the middle of a long wait: the store keeps its
// messages until the pass replaces them; no worker, no pass.
TEST_F(FeedReaderTest, RefreshNowEndsTheWaitAndKeepsTheStoreMeanwhile) {
    feeds->atOnce = 1;
    auto reader = MakeReader();
    reader->RefreshNow();
    EXPECT_EQ(feeds->downloads.load(), 0);
    reader->Restart(u"gated URL one");
    SetEvent(feeds->gate.Get());
    ASSERT_TRUE(WaitForNotices(1));
    ASSERT_TRUE(WaitInsideCall());  // the first pass's, already given
    ASSERT_EQ(reader->Store().Size(), 2u);
    ResetEvent(feeds->gate.Get());
    reader->RefreshNow();
    ASSERT_TRUE(WaitInsideCall());
    EXPECT_EQ(reader->Store().Size(), 2u);
    EXPECT_EQ(Notices(), 1);
    feeds->bodies[u"one"] = "l9|ninth";
    SetEvent(feeds->gate.Get());
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(reader->Store().Size(), 1u);
    EXPECT_EQ(feeds->DownloadsOf(u"one"), 2);
}

TEST_F(FeedReaderTest, TwoRestartsInARowEachLeaveAnEmptyStore) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    ASSERT_EQ(reader->Store().Size(), 2u);
    // The gate keeps each new worker from storing before the store is looked at.
    reader->Restart(u"gated URL one");
    EXPECT_EQ(reader->Store().Size(), 0u);
    reader->Restart(u"gated URL three");
    EXPECT_EQ(reader->Store().Size(), 0u);
    EXPECT_EQ(NextText(*reader), u"Connecting...");
    SetEvent(feeds->gate.Get());
    ASSERT_TRUE(WaitForNotices(2));
    EXPECT_EQ(reader->Store().Size(), 1u);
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
    EXPECT_LT(Elapsed(start), TimeBudget::Stop());
    EXPECT_EQ(Module::LockCount(), 0);  // the worker was joined
}

// Destruction during a call: a download, which the stop ends, is waited
// for; a call that nothing aborts is not: its worker is let go and ends by
// itself once the call returns, touching nothing of the reader.
TEST_F(FeedReaderTest, DestructionDuringACallWaitsOnlyForOneThatTheStopEnds) {
    struct Case {
        const char16_t* url;
        int endedAtOnce;  // calls that had ended when the destruction returned
        int workersLeft;  // workers still running then, each holding the module
    };
    for (const Case c : {Case{u"download", 1, 0}, Case{u"stall", 0, 1}}) {
        const std::string name(c.url, c.url + std::char_traits<char16_t>::length(c.url));
        feeds->stallsEnded = 0;
        auto reader = MakeReader();
        reader->Restart(c.url);
        ASSERT_TRUE(WaitInsideCall()) << name;
        const ULONGLONG start = GetTickCount64();
        reader.reset();
        EXPECT_LT(Elapsed(start), TimeBudget::Stop()) << name;
        EXPECT_EQ(feeds->stallsEnded, c.endedAtOnce) << name;
        EXPECT_EQ(Module::LockCount(), c.workersLeft) << name;
        if (c.workersLeft > 0) feeds->releaseStall.Set();
        ASSERT_TRUE(WaitForWorkersToEnd()) << name;
        EXPECT_EQ(feeds->stallsEnded, 1) << name;
        window.PumpPending();
        EXPECT_EQ(Notices(), 0) << name;
    }
}

TEST_F(FeedReaderTest, RestartDoesNotHangOnAStuckCallAndTheOldWorkerStoresNothing) {
    auto reader = MakeReader();
    reader->Restart(u"stall");
    ASSERT_TRUE(WaitInsideCall());
    const ULONGLONG start = GetTickCount64();
    reader->Restart(u"one");
    EXPECT_LT(Elapsed(start), TimeBudget::Stop());
    ASSERT_TRUE(WaitForNotices(1));
    feeds->releaseStall.Set();
    reader.reset();
    ASSERT_TRUE(WaitForWorkersToEnd());
    window.PumpPending();
    EXPECT_EQ(Notices(), 1);
}

TEST_F(FeedReaderTest, APassThatRunsOutOfMemoryDropsThatFeedAndGoesOn) {
    auto reader = MakeReader();
    reader->Restart(u"one URL hungry URL three");
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(reader->Store().Size(), 3u);
    EXPECT_EQ(NextText(*reader), u"first");
    EXPECT_EQ(NextText(*reader), u"second");
    EXPECT_EQ(NextText(*reader), u"third");
}

TEST_F(FeedReaderTest, ARestartThatRunsOutOfMemoryLeavesAReaderThatRestarts) {
    auto reader = MakeReader();
    reader->Restart(u"one");
    ASSERT_TRUE(WaitForNotices(1));
    // Every allocation of a Restart in turn fails, until one Restart needs no more.
    bool started = false;
    size_t allowed = 0;
    for (; !started; ++allowed) {
        SCOPED_TRACE(allowed);
        ASSERT_LT(allowed, 1000u);
        const int before = Notices();
        {
            AllocationFailure exhausted(allowed);
            started = reader->Restart(u"one URL three");
            EXPECT_EQ(exhausted.Failures() == 0, started);
        }
        if (!started) {
            EXPECT_EQ(reader->Store().Size(), 0u);
            EXPECT_EQ(NextText(*reader), u"Connecting...");
            ASSERT_TRUE(reader->Restart(u"three"));
        }
        ASSERT_TRUE(WaitForNotices(before + 1));
        EXPECT_EQ(reader->Store().Size(), started ? 3u : 1u);
    }
    std::cout << "Restart made " << allowed - 1 << " allocations\n";
    EXPECT_GT(allowed, 3u);
}

TEST_F(FeedReaderTest, ThousandsOfRestartsAndDestructionsLeakNoHandleOrThread) {
    feeds->bodies[u"big"] = std::string(4000, 'x');
    const char16_t* lists[] = {u"one", u"one URL three", u"fail URL big", u""};
    auto cycles = [&](int count) {
        for (int cycle = 0; cycle < count; ++cycle) {
            auto reader = MakeReader(cycle % 3 == 0 ? 0 : 1800000);
            reader->Restart(lists[cycle % 4]);
            if (cycle % 2) reader->Restart(lists[(cycle + 1) % 4]);
            if (cycle % 50 == 0) window.PumpPending();
        }
        window.PumpPending();
    };
    cycles(20);  // the first XML document loads MSXML, which keeps a few handles of its own
    const DWORD handlesBefore = ProcessHandleCount();
    const DWORD threadsBefore = ProcessThreadCount();
    ASSERT_GT(handlesBefore, 0u);
    cycles(3000);
    EXPECT_EQ(ProcessHandleCount(), handlesBefore);
    EXPECT_EQ(ProcessThreadCount(), threadsBefore);
    EXPECT_EQ(Module::LockCount(), 0);
}

TEST(FeedWorker, ANewRefreshPeriodTakesEffectInTheWaitThatHasBegun) {
    auto feeds = std::make_shared<CannedFeeds>();
    feeds->bodies[u"three"] = "l3|third";
    auto receiver = std::make_shared<RecordingReceiver>();
    receiver->period = 1800000;
    auto worker = std::make_shared<FeedWorker>(receiver, std::vector<std::u16string>{u"three"}, feeds);
    Thread thread;
    ASSERT_TRUE(thread.Start([worker] { worker->Run(); }));
    // Inside the first wait, which read half an hour: a shorter period ends it.
    ASSERT_TRUE(receiver->periodRead.Wait(TimeBudget::Arrival()));
    receiver->period = 0;
    worker->PeriodChanged();
    for (int read = 0; read < 3; ++read) ASSERT_TRUE(receiver->periodRead.Wait(TimeBudget::Arrival()));
    worker->RequestStop();
    thread.Join();
    for (const RecordingReceiver::Pass& pass : receiver->Passes()) EXPECT_EQ(pass.messages, 1u);
}

TEST(FeedWorker, AStopDuringAPassReportsNothing) {
    auto feeds = std::make_shared<CannedFeeds>();
    feeds->bodies[u"one"] = "l1|first";
    auto receiver = std::make_shared<RecordingReceiver>();
    auto worker = std::make_shared<FeedWorker>(receiver, std::vector<std::u16string>{u"one", u"stall"}, feeds);
    Thread thread;
    ASSERT_TRUE(thread.Start([worker] { worker->Run(); }));
    ASSERT_TRUE(feeds->insideCall.Wait(TimeBudget::Arrival()));
    worker->RequestStop();
    feeds->releaseStall.Set();
    thread.Join();
    EXPECT_TRUE(receiver->Passes().empty());
    EXPECT_EQ(feeds->DownloadsOf(u"one"), 1);
}
