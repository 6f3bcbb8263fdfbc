// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/FeedReader.h"
#include "kit/Module.h"
#include "platform/UniqueHandle.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <fstream>
#include <map>
#include <mutex>

namespace {

std::string Rss(const std::string& items, const std::string& prologue = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + prologue + "<rss version=\"2.0\"><channel><title>t</title>" +
           items + "</channel></rss>";
}

std::string Item(const std::string& link, const std::string& description) {
    return "<item><link>" + link + "</link><description>" + description + "</description></item>";
}

constexpr UINT PassNotice = WM_APP + 7;

// The real steps, counted: how many downloads have returned. A feed whose
// text contains "exhausted" runs out of memory after the given number of
// allocations in its extraction.
class CountedOperations final : public FeedOperations {
public:
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        FeedAnswer answer = real->Fetch(control, url, query);
        ++downloadsEnded;
        return answer;
    }
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        const std::string_view bytes(reinterpret_cast<const char*>(body.Data()), body.Length());
        if (bytes.find("exhausted") == std::string_view::npos)
            return real->Read(control, document, std::move(body), url, messages);
        AllocationFailure exhausted(allocationsBeforeExhaustion);
        try {
            return real->Read(control, document, std::move(body), url, messages);
        } catch (...) {
            exhaustions += exhausted.Failures() > 0;
            throw;
        }
    }

    const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
    std::atomic<int> downloadsEnded{0};
    size_t allocationsBeforeExhaustion = 0;
    std::atomic<int> exhaustions{0};
};

// A loopback server answering fixed documents by path; "/silent" accepts and
// never answers (and raises "inside the call" once it has the request),
// "/endless" never ends.
class FeedPassTest : public testing::Test {
protected:
    FeedPassTest()
        : operations(std::make_shared<CountedOperations>()),
          server([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    void Answer(LoopbackHttpServer::Exchange& exchange) {
        const std::string path = exchange.Path().substr(0, exchange.Path().find('?'));
        if (path == "/silent") {
            SetEvent(insideCall.Get());
            while (exchange.Pause(20)) {
            }
        } else if (path == "/endless") {
            exchange.Send(LoopbackHttpServer::Headers(200) + Rss("").substr(0, 60));
            const std::string block = "<item><description>" + std::string(4000, 'y') + "</description></item>";
            while (exchange.Send(block)) {
            }
        } else if (const auto document = documents.find(path); document != documents.end()) {
            exchange.Send(LoopbackHttpServer::Response(200, document->second, "Content-Type: application/rss+xml\r\n"));
        } else {
            exchange.Send(LoopbackHttpServer::Response(404, "<html><body>Not Found</body></html>"));
        }
    }

    std::u16string List(std::initializer_list<const char*> paths) {
        std::u16string list;
        for (const char* path : paths) list += server.Url(path) + u" URL ";
        return list;
    }

    // One pass over the list; the texts of the messages it stored, in order.
    std::vector<std::string> Pass(const std::u16string& list, DWORD* milliseconds = nullptr) {
        reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
        const int before = window.Count(PassNotice);
        const ULONGLONG start = GetTickCount64();
        reader->Restart(list);
        EXPECT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
        if (milliseconds) *milliseconds = static_cast<DWORD>(GetTickCount64() - start);
        return Stored();
    }

    // The texts of the messages in the reader's store, in order.
    std::vector<std::string> Stored() {
        std::vector<std::string> texts;
        for (size_t i = reader->Store().Size(); i > 0; --i) {
            const FeedMessage message = reader->NextMessage();
            texts.emplace_back(message.Text.View().begin(), message.Text.View().end());
        }
        return texts;
    }

    static DWORD Since(ULONGLONG start) { return static_cast<DWORD>(GetTickCount64() - start); }

    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
    std::shared_ptr<CountedOperations> operations;
    const UniqueHandle insideCall{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::map<std::string, std::string> documents;
    LoopbackHttpServer server;
    std::unique_ptr<FeedReader> reader;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(FeedPassTest, AFailingFeedInTheMiddleIsPassedOver) {
    documents["/one"] = Rss(Item("http://a/1", "one-a") + Item("http://a/2", "one-b"));
    documents["/three"] = Rss(Item("http://c/1", "three-a"));
    EXPECT_EQ(Pass(List({"/one?p=1", "/missing?p=1", "/three?p=1"})), (Texts{"one-a", "one-b", "three-a"}));
    EXPECT_EQ(reader->NextMessage().Link.View(), u"http://a/1");
    EXPECT_EQ(debug.Lines(), Texts{});  // a 404 page is a body, which just holds no items
}

TEST_F(FeedPassTest, AnExternalEntityNamingALocalFileIsNotRead) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"tavrino-secret.txt";
    std::ofstream(path.c_str()) << "SECRET-CONTENT";
    std::string narrow(path.begin(), path.end());
    std::string url = "file:///" + narrow;
    for (char& c : url)
        if (c == '\\') c = '/';
    for (const std::string& system : {url, narrow}) {
        documents["/xxe"] = Rss(Item("l", "before &secret; after"),
                                "<!DOCTYPE rss [<!ENTITY secret SYSTEM \"" + system + "\">]>");
        for (const std::string& text : Pass(List({"/xxe"}))) EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
    }
    DeleteFileW(path.c_str());
}

TEST_F(FeedPassTest, AnExternalDtdOrParameterEntityIsNeverFetched) {
    documents["/dtd"] = Rss(Item("l", "d"), "<!DOCTYPE rss SYSTEM \"" + server.UrlNarrow("/evil.dtd") + "\">");
    documents["/pe"] = Rss(Item("l", "p"), "<!DOCTYPE rss [<!ENTITY % ext SYSTEM \"" +
                                               server.UrlNarrow("/evil-pe.dtd") + "\"> %ext;]>");
    // The parser would have fetched them while it parsed, before the pass ended.
    Pass(List({"/dtd", "/pe"}));
    EXPECT_EQ(server.Requests(), (Texts{"/dtd", "/pe"}));
}

TEST_F(FeedPassTest, ABillionLaughsEndsQuicklyWithNothingFromIt) {
    std::string subset = "<!ENTITY lol0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        subset.append("<!ENTITY lol").append(std::to_string(i)).append(" \"");
        for (int j = 0; j < 10; ++j) subset.append("&lol").append(std::to_string(i - 1)).append(";");
        subset.append("\">");
    }
    documents["/laughs"] = Rss(Item("l", "&lol9;"), "<!DOCTYPE rss [" + subset + "]>");
    documents["/good"] = Rss(Item("l", "fine"));
    DWORD elapsed = 0;
    EXPECT_EQ(Pass(List({"/good", "/laughs", "/good"}), &elapsed), (Texts{"fine", "fine"}));
    EXPECT_LT(elapsed, TimeBudget::Arrival());
}

TEST_F(FeedPassTest, AnEndlessBodyIsDroppedWithBoundedMemory) {
    documents["/good"] = Rss(Item("l", "fine"));
    PROCESS_MEMORY_COUNTERS before{};
    before.cb = sizeof before;
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    EXPECT_EQ(Pass(List({"/endless", "/good"})), Texts{"fine"});
    PROCESS_MEMORY_COUNTERS after{};
    after.cb = sizeof after;
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    EXPECT_EQ(debug.Lines(), Texts{"Tavrino: feed dropped: its body passed the bound of its size\n"});
    // The reader stops a little past its bound; socket buffers hold the rest.
    EXPECT_LT(server.BytesSent(), size_t(24) << 20);
    EXPECT_LT(after.PeakPagefileUsage - before.PagefileUsage, size_t(128) << 20);
}

TEST_F(FeedPassTest, AFeedThatRunsOutOfMemoryInItsExtractionIsDroppedAndThePassGoesOn) {
    std::string items;
    for (int i = 0; i < 50; ++i) items += Item("http://b/" + std::to_string(i), "exhausted " + std::to_string(i));
    documents["/hungry"] = Rss(items);
    documents["/good"] = Rss(Item("l", "fine"));
    // Out of memory at several points of the extraction: early, among the items, late.
    for (size_t allowed : {0u, 1u, 5u, 40u, 200u}) {
        SCOPED_TRACE(allowed);
        operations->allocationsBeforeExhaustion = allowed;
        EXPECT_EQ(Pass(List({"/good?a", "/hungry", "/good?b"})), (Texts{"fine", "fine"}));
    }
    EXPECT_EQ(operations->exhaustions, 5);
}

TEST_F(FeedPassTest, RestartAndDestructionAgainstASilentServerArePrompt) {
    reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
    reader->Restart(List({"/silent?restart"}));
    ASSERT_EQ(WaitForSingleObject(insideCall.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0);
    const ULONGLONG start = GetTickCount64();
    reader->Restart(List({"/silent?again"}));
    const DWORD restart = Since(start);
    std::cout << "Restart against a silent server returned after " << restart << " ms\n";
    EXPECT_LT(restart, TimeBudget::Stop());
    ASSERT_EQ(WaitForSingleObject(insideCall.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0);
    const ULONGLONG destroyed = GetTickCount64();
    reader.reset();
    std::cout << "Destruction against a silent server returned after " << Since(destroyed) << " ms\n";
    EXPECT_LT(Since(destroyed), TimeBudget::Stop());
    window.PumpPending();
    EXPECT_EQ(window.Count(PassNotice), 0);
}

TEST_F(FeedPassTest, DestructionDuringATrickleReturnsPromptlyAndTheWorkerEnds) {
    auto trickle = std::make_unique<LoopbackHttpServer>([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Headers(200));
        while (exchange.Send("x") && exchange.Pause(5)) {
        }
    });
    reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
    reader->Restart(trickle->Url("/trickle") + u" URL ");
    ASSERT_TRUE(window.PumpUntil([&] { return trickle->BytesSent() > 200; }, TimeBudget::Arrival()));
    const ULONGLONG start = GetTickCount64();
    reader.reset();
    EXPECT_LT(Since(start), TimeBudget::Stop());
    // Where closing the handle does not end the read, the server's end does.
    trickle.reset();
    EXPECT_TRUE(window.PumpUntil([&] { return Module::LockCount() == 0; }, TimeBudget::Arrival()));
    EXPECT_EQ(operations->downloadsEnded, 1);
    window.PumpPending();
    EXPECT_EQ(window.Count(PassNotice), 0);
}

TEST_F(FeedPassTest, ASecondRestartOnTheSameListStillFetchesTheFeedEveryTime) {
    // As a control does when a put of the list comes before its apply notice:
    // two restarts in a row. The first worker's transfer is given up, at once
    // (perhaps before its thread has run) or once the server holds its
    // request; the server holds the first request of each round until the
    // second restart has returned. The feed must arrive in the first pass
    // after the second restart, and no request may come for a URL while its
    // earlier request is still held.
    const UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    const UniqueHandle requested{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::mutex mutex;
    std::map<std::string, int> requests;
    std::vector<std::string> overlapping;
    LoopbackHttpServer held([&](LoopbackHttpServer::Exchange& exchange) {
        bool first = false;
        {
            std::lock_guard<std::mutex> guard(mutex);
            first = ++requests[exchange.Path()] == 1;
            if (!first && WaitForSingleObject(release.Get(), 0) != WAIT_OBJECT_0) overlapping.push_back(exchange.Path());
        }
        if (first) {
            SetEvent(requested.Get());
            WaitForSingleObject(release.Get(), TimeBudget::Arrival());
        }
        exchange.Send(LoopbackHttpServer::Response(200, Rss(Item("http://held/", "held feed")),
                                                   "Content-Type: application/rss+xml\r\n"));
    });
    reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
    // The slowest arrival of each kind: after the second restart, or after
    // the held request was released.
    DWORD slowest[2] = {0, 0};
    for (int round = 0; round < 50; ++round) {
        const bool whileHeld = round % 2 == 1;
        ResetEvent(release.Get());
        ResetEvent(requested.Get());
        const std::u16string list = held.Url("/feed?round=" + std::to_string(round)) + u" URL ";
        const int before = window.Count(PassNotice);
        reader->Restart(list);
        if (whileHeld) {
            ASSERT_EQ(WaitForSingleObject(requested.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0) << round;
        }
        const ULONGLONG second = GetTickCount64();
        reader->Restart(list);
        // While the earlier request is held, the new worker waits for it: it
        // neither asks again nor reports a pass without the feed.
        if (whileHeld) {
            EXPECT_FALSE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Quiet()));
        }
        const ULONGLONG released = GetTickCount64();
        SetEvent(release.Get());
        ASSERT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival())) << round;
        slowest[whileHeld] = std::max(slowest[whileHeld], Since(whileHeld ? released : second));
        EXPECT_LT(Since(second), FeedDownloadDeadlineMilliseconds);
        ASSERT_EQ(Stored(), Texts{"held feed"}) << "round " << round << (whileHeld ? ", request held" : ", at once");
    }
    std::cout << "Second restart at once: the feed arrived at most " << slowest[0]
              << " ms after it; with the first request held: at most " << slowest[1] << " ms after its release\n";
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(overlapping, Texts{});
}
