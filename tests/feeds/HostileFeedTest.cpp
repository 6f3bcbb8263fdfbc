// Hostile servers and feeds on loopback: each case stands between two good
// feeds of one list. Every pass ends in bounded time, the good feeds arrive,
// stops are prompt in every stuck state, no thread of ours outlives the
// server, and nothing of the tests' requests stays in the cookie store or
// the cache.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/rules/DownloadLimits.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/worker/WorkerControl.h"
#include "kit/Module.h"
#include "platform/UniqueHandle.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <wininet.h>
#include <fstream>
#include <iostream>

namespace {

using Texts = std::vector<std::string>;
constexpr UINT PassNotice = WM_APP + 9;

// For the lists with a server that stalls: long enough for an honest small
// loopback feed on a crowded machine, short enough to wait for.
uint32_t TestDeadline() { return TimeBudget::Scaled(1500); }
// What a pass may take beyond the deadlines it meets.
uint32_t PassSlack() { return TimeBudget::Scaled(3000); }
// For the lists that must arrive whole (sixteen mebibytes take seconds to
// send, parse and clean on a loaded machine): the product's own deadline,
// which only a stall can miss.
uint32_t WholeBodyDeadline() { return TimeBudget::Scaled(FeedDownloadDeadlineMilliseconds); }

std::string Item(const std::string& description) {
    return "<item><link>http://127.0.0.1/x</link><description>" + description + "</description></item>";
}

std::string Rss(const std::string& items, const std::string& prologue = "") {
    return "<?xml version=\"1.0\"?>" + prologue + "<rss version=\"2.0\"><channel><title>t</title>" + items +
           "</channel></rss>";
}

std::string Repeat(const std::string& text, int count) {
    std::string out;
    out.reserve(text.size() * count);
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Sixteen mebibytes of feed: 409,195 items of one character each.
constexpr int BigItems = 409195;
const std::string& BigFeed() {
    static const std::string feed = "<rss><channel>" + Repeat("<item><description>x</description></item>", BigItems) +
                                    "</channel></rss>";
    return feed;
}
// The same with one value the parser trims, which leaves every item to the
// walk of the tree rather than to the scan of the text.
const std::string& BigWalkedFeed() {
    static const std::string feed = "<rss><channel><item><description> x</description></item>" +
                                    Repeat("<item><description>x</description></item>", BigItems - 1) +
                                    "</channel></rss>";
    return feed;
}

// Documents that the parser would expand to two million characters.
std::string ThousandX() { return std::string(1000, 'x'); }
std::string EntityFeed(const std::string& kind) {
    const std::string b = "<!ENTITY b \"" + ThousandX() + "\">";
    if (kind == "charref")
        return Rss(Item("&a;&a;"), "<!DOCTYPE rss [" + b + "<!ENTITY a \"" + Repeat("&#38;b;", 1000) + "\">]>");
    if (kind == "hexref")
        return Rss(Item("&a;&a;"), "<!DOCTYPE rss [" + b + "<!ENTITY a \"" + Repeat("&#x26;b;", 1000) + "\">]>");
    if (kind == "comment-doctype")
        return "<!-- <!DOCTYPE x> --><!DOCTYPE rss [" + b + "<!ENTITY a \"" + Repeat("&b;", 1000) +
               "\">]><rss><channel>" + Item("&a;&a;") + "</channel></rss>";
    if (kind == "pi-doctype")
        return "<?note <!DOCTYPE x>?><!DOCTYPE rss [" + b + "<!ENTITY a \"" + Repeat("&b;", 1000) +
               "\">]><rss><channel>" + Item("&a;&a;") + "</channel></rss>";
    // A declaration that comes from expanding a parameter entity.
    return Rss(Item(Repeat("&b;", 2000)), "<!DOCTYPE rss [<!ENTITY % d \"<!ENTITY b '" + ThousandX() + "'>\"> %d;]>");
}

// The hostile server: its behaviour by path. It raises "inside" once a
// stalling answer is under way, and keeps every request's head.
class HostileServer {
public:
    explicit HostileServer(unsigned short otherPort = 0)
        : otherPort_(otherPort), inside_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          server_([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    unsigned short Port() const { return server_.Port(); }
    std::u16string Url(const std::string& path) const { return server_.Url(path); }
    std::string UrlNarrow(const std::string& path) const { return server_.UrlNarrow(path); }
    HANDLE Inside() const { return inside_.Get(); }
    std::vector<std::string> Requests() { return server_.Requests(); }
    std::vector<std::string> Heads() {
        std::lock_guard<std::mutex> guard(mutex_);
        return heads_;
    }

    static std::string SecretPath() {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        const std::wstring path = std::wstring(folder) + L"tavrino-hostile-secret.xml";
        return std::string(path.begin(), path.end());
    }

private:
    void Answer(LoopbackHttpServer::Exchange& exchange) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            heads_.push_back(exchange.Head());
        }
        const std::string& path = exchange.Path();
        auto send = [&](const std::string& body, const std::string& headers = "") {
            exchange.Send(LoopbackHttpServer::Response(200, body, headers));
        };
        auto redirect = [&](const std::string& location) {
            exchange.Send(LoopbackHttpServer::Response(302, "", "Location: " + location + "\r\n"));
        };
        auto hold = [&] {
            SetEvent(inside_.Get());
            while (exchange.Pause(20)) {
            }
        };
        if (path.rfind("/good/", 0) == 0) return send(Rss(Item(path.substr(6))));
        if (path == "/loop") return redirect("/loop");
        if (path == "/ping") return redirect("/pong");
        if (path == "/pong") return redirect("/ping");
        if (path.rfind("/chain/", 0) == 0) {
            const int left = std::stoi(path.substr(7));
            return left > 0 ? redirect("/chain/" + std::to_string(left - 1)) : send(Rss(Item("end of chain")));
        }
        if (path == "/to-file") {
            std::string url = "file:///" + SecretPath();
            for (char& c : url)
                if (c == '\\') c = '/';
            return redirect(url);
        }
        if (path == "/to-ftp") return redirect("ftp://127.0.0.1:" + std::to_string(otherPort_) + "/feed.xml");
        if (path == "/to-port") return redirect("http://127.0.0.1:" + std::to_string(otherPort_) + "/good/elsewhere");
        if (path == "/silent") return hold();
        if (path == "/silent-after-headers") {
            exchange.Send(LoopbackHttpServer::Headers(200, "Content-Length: 5000\r\n"));
            return hold();
        }
        if (path.rfind("/trickle", 0) == 0) {
            // One byte a second for the table; faster for the stop timings, which raise "inside" at once.
            const DWORD pause = path == "/trickle" ? 1000 : 20;
            const std::string feed = Rss(Item("trickled"));
            exchange.Send(LoopbackHttpServer::Headers(200));
            SetEvent(inside_.Get());
            for (char c : feed)
                if (!exchange.Send(std::string(1, c)) || !exchange.Pause(pause)) return;
            return;
        }
        if (path == "/headers") {
            std::string headers;
            for (int i = 0; i < 100000; ++i) headers += "X-Filler-" + std::to_string(i) + ": v\r\n";
            return send(Rss(Item("many headers")), headers);
        }
        if (path == "/big") return send(BigFeed());
        if (path == "/big-walked") return send(BigWalkedFeed());
        if (path.rfind("/entity/", 0) == 0) return send(EntityFeed(path.substr(8)));
        if (path == "/cookie")
            return send(Rss(Item("with a cookie")),
                        "Set-Cookie: tavrino-feed=kept; expires=Fri, 01 Jan 2038 00:00:00 GMT; path=/\r\n");
        exchange.Send(LoopbackHttpServer::Response(404, "<html>Not Found</html>"));
    }

    const unsigned short otherPort_;
    const UniqueHandle inside_;
    std::mutex mutex_;
    std::vector<std::string> heads_;
    LoopbackHttpServer server_;  // last: it stops before the rest goes
};

// Every thread of ours (worker and transfers) holds the module: once the
// unload check says yes, none is left.
bool WaitForOurThreadsToEnd() {
    return PollUntil([] { return Module::LockCount() == 0; }, TimeBudget::Arrival());
}

// The cookies that the store would send to the URL ("name=value; ..."), empty when there are none.
std::wstring CookiesFor(const std::u16string& url) {
    wchar_t value[4096];
    DWORD size = static_cast<DWORD>(std::size(value));
    if (!InternetGetCookieW(reinterpret_cast<const wchar_t*>(url.c_str()), nullptr, value, &size)) return {};
    return value;
}

bool Cached(const std::u16string& url) {
    DWORD size = 0;
    GetUrlCacheEntryInfoW(reinterpret_cast<const wchar_t*>(url.c_str()), nullptr, &size);
    return GetLastError() != ERROR_FILE_NOT_FOUND;
}

class HostileFeedTest : public testing::Test {
protected:
    // A cookie of the user's for the host every server runs on: no request may carry it.
    static void SetUpTestSuite() {
        InternetSetCookieW(L"http://127.0.0.1/", L"tavrino-user", L"secret; expires=Fri, 01 Jan 2038 00:00:00 GMT");
        std::ofstream(HostileServer::SecretPath()) << Rss(Item("SECRET FILE"));
    }
    static void TearDownTestSuite() {
        InternetSetCookieW(L"http://127.0.0.1/", L"tavrino-user", L"gone; expires=Sat, 01 Jan 2000 00:00:00 GMT");
        DeleteFileA(HostileServer::SecretPath().c_str());
    }

    static std::shared_ptr<FeedOperations> Operations(uint32_t deadline) {
        DownloadLimits limits;
        limits.deadlineMilliseconds = deadline;
        return StandardFeedOperations(limits);
    }

    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
};

struct Case {
    const char* name;
    const char* path;
    const char* outcome; // what the hostile feed's status tells
    Texts yields;        // the hostile feed's messages
    int deadlines = 0;   // how many deadlines the pass meets
    size_t messages = 0; // instead of texts, for the large feed
};

class HostileCase : public HostileFeedTest, public testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(HostileCase, ThePassEndsInItsBoundAndTheOtherFeedsArrive) {
    const Case& c = GetParam();
    auto other = std::make_unique<HostileServer>();
    auto server = std::make_unique<HostileServer>(other->Port());
    const std::u16string hostile = server->Url(c.path);
    const std::u16string list = server->Url("/good/first") + u" URL " + hostile + u" URL " + server->Url("/good/last");

    // A list with a stalling server meets the short deadline, and its pass
    // must end within those deadlines; any other list must simply arrive whole.
    const bool stalls = c.deadlines > 0;
    auto reader = std::make_unique<FeedReader>(window.Handle(), PassNotice,
                                               Operations(stalls ? TestDeadline() : WholeBodyDeadline()));
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(reader->Restart(list));
    const uint32_t bound = stalls ? c.deadlines * TestDeadline() + PassSlack() : WholeBodyDeadline() + TimeBudget::Arrival();
    ASSERT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > 0; }, bound));
    const auto elapsed = static_cast<uint32_t>(GetTickCount64() - start);
    std::cout << c.name << ": the pass took " << elapsed << " ms\n";
    EXPECT_LT(elapsed, bound);

    const size_t stored = reader->Store().Size();
    Texts texts;
    for (size_t i = 0; i < stored && texts.size() < 64; ++i) {
        const FeedMessage message = reader->NextMessage();
        texts.emplace_back(message.Text.View().begin(), message.Text.View().end());
    }
    if (c.messages) {
        EXPECT_EQ(stored, c.messages + 2);
        EXPECT_EQ(texts.front(), "first");
    } else {
        Texts expected{"first"};
        expected.insert(expected.end(), c.yields.begin(), c.yields.end());
        expected.push_back("last");
        EXPECT_EQ(texts, expected);
    }
    const std::vector<FeedStatus> statuses = reader->FeedStatuses();
    ASSERT_EQ(statuses.size(), 3u);
    const std::u16string outcome = statuses[1].OutcomeText();
    EXPECT_EQ(std::string(outcome.begin(), outcome.end()), c.outcome);
    EXPECT_EQ(statuses[2].OutcomeText(), u"read: 1 message (RSS)");
    reader.reset();

    // Nothing of the user's went out, and nothing of the feeds' stayed.
    ASSERT_NE(CookiesFor(server->Url("/")).find(L"tavrino-user"), std::wstring::npos) << "the user's cookie is there";
    for (const std::string& head : server->Heads()) EXPECT_EQ(head.find("Cookie"), std::string::npos) << head;
    for (const std::string& path : server->Requests()) {
        EXPECT_FALSE(Cached(server->Url(path))) << path;
        EXPECT_EQ(CookiesFor(server->Url(path)).find(L"tavrino-feed"), std::wstring::npos) << path;
    }
    EXPECT_LE(server->Requests().size(), 2 + 1 + MaxFeedRedirects);
    // Once the servers close, every call that was given up returns, and no thread of ours is left.
    server.reset();
    other.reset();
    EXPECT_TRUE(WaitForOurThreadsToEnd());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, HostileCase,
    testing::Values(Case{"RedirectLoop", "/loop", "redirected too often", {}},
                    Case{"TwoStepLoop", "/ping", "redirected too often", {}},
                    Case{"ElevenRedirects", "/chain/11", "redirected too often", {}},
                    Case{"TenRedirects", "/chain/10", "read: 1 message (RSS)", {"end of chain"}},
                    Case{"RedirectToFile", "/to-file", "redirected to a refused address", {}},
                    Case{"RedirectToFtp", "/to-ftp", "redirected to a refused address", {}},
                    Case{"RedirectToAnotherPort", "/to-port", "read: 1 message (RSS)", {"elsewhere"}},
                    Case{"SilentAfterAccept", "/silent", "timed out", {}, 1},
                    Case{"SilentAfterHeaders", "/silent-after-headers", "timed out", {}, 1},
                    Case{"OneBytePerSecond", "/trickle", "timed out", {}, 1},
                    Case{"HundredThousandHeaderLines", "/headers", "read: 1 message (RSS)", {"many headers"}},
                    Case{"FourHundredThousandItems", "/big", "read: 409195 messages (RSS)", {}, 0, BigItems},
                    Case{"CharacterReferenceInAnEntity", "/entity/charref", "not a feed", {}},
                    Case{"HexCharacterReferenceInAnEntity", "/entity/hexref", "not a feed", {}},
                    Case{"DoctypeInACommentFirst", "/entity/comment-doctype", "not a feed", {}},
                    Case{"DoctypeInAnInstructionFirst", "/entity/pi-doctype", "not a feed", {}},
                    Case{"DeclarationFromAParameterEntity", "/entity/parameter", "not a feed", {}},
                    Case{"SetCookie", "/cookie", "read: 1 message (RSS)", {"with a cookie"}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

namespace {

// Where a worker is when the stop comes.
enum class Stuck { Download, Parse, Query, ItemLoop };

// The worker's control, passed on to the real reading, which raises
// "inside" when the reading reaches the chosen point: the parse (the
// blocking call after the decoding), the item query (the next), or the item
// loop (a thousand looks at the stop request after the query). The chosen
// blocking call is then not left before "release" (or the time for an
// arrival): a stop that waited for the call would wait that long, not merely
// as long as the platform takes to parse.
class ObservedControl final : public WorkerControl {
public:
    ObservedControl(WorkerControl& real, Stuck where, HANDLE inside, HANDLE release)
        : real_(real), where_(where), inside_(inside), release_(release) {}

    bool StopRequested() const override {
        if (where_ == Stuck::ItemLoop && blockingCalls_ >= 3 && ++checks_ == 1000) SetEvent(inside_);
        return real_.StopRequested();
    }
    HANDLE StopEvent() const override { return real_.StopEvent(); }
    bool EnterBlocking(bool evenAfterStop) override {
        if (!real_.EnterBlocking(evenAfterStop)) return false;
        ++blockingCalls_;
        if ((where_ == Stuck::Parse && blockingCalls_ == 2) || (where_ == Stuck::Query && blockingCalls_ == 3)) {
            held_ = true;
            SetEvent(inside_);
        }
        return true;
    }
    void LeaveBlocking() noexcept override {
        if (held_) WaitForSingleObject(release_, TimeBudget::Arrival());
        held_ = false;
        real_.LeaveBlocking();
    }
    void TakeDocument() override { real_.TakeDocument(); }
    void GiveDocumentBack() noexcept override { real_.GiveDocumentBack(); }

private:
    WorkerControl& real_;
    const Stuck where_;
    const HANDLE inside_, release_;
    bool held_ = false;
    int blockingCalls_ = 0;
    mutable int checks_ = 0;
};

class WatchedOperations final : public FeedOperations {
public:
    WatchedOperations(std::shared_ptr<FeedOperations> real, Stuck where)
        : real_(std::move(real)),
          where_(where),
          inside_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          release_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        return real_->Fetch(control, url, query);
    }
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        ObservedControl observed(control, where_, inside_.Get(), release_.Get());
        return real_->Read(observed, document, std::move(body), url, messages);
    }
    HANDLE Inside() const { return inside_.Get(); }
    void Release() const { SetEvent(release_.Get()); }

private:
    const std::shared_ptr<FeedOperations> real_;
    const Stuck where_;
    const UniqueHandle inside_, release_;
};

struct StuckState {
    const char* name;
    const char* path;
    Stuck where;
};

class StopTiming : public HostileFeedTest, public testing::WithParamInterface<StuckState> {};

}  // namespace

TEST_P(StopTiming, RestartAndDestructionArePromptAndEveryThreadEndsOnceTheServerCloses) {
    const StuckState& state = GetParam();
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "Restart" : "destruction");
        auto server = std::make_unique<HostileServer>();
        // The large feed must arrive whole before its parse can be stopped.
        auto operations = std::make_shared<WatchedOperations>(Operations(WholeBodyDeadline()), state.where);
        auto reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
        const int before = window.Count(PassNotice);
        ASSERT_TRUE(reader->Restart(server->Url(state.path)));
        const HANDLE inside = state.where == Stuck::Download ? server->Inside() : operations->Inside();
        ASSERT_EQ(WaitForSingleObject(inside, WholeBodyDeadline() + TimeBudget::Arrival()), WAIT_OBJECT_0);
        const ULONGLONG start = GetTickCount64();
        if (restart) {
            reader->Restart(server->Url("/good/after"));
        } else {
            reader.reset();
        }
        const auto elapsed = static_cast<uint32_t>(GetTickCount64() - start);
        std::cout << state.name << ": " << (restart ? "Restart" : "destruction") << " returned after " << elapsed
                  << " ms\n";
        EXPECT_LT(elapsed, TimeBudget::Stop());
        operations->Release();
        if (restart) {
            // The new worker fetches at once, whatever the old one still does.
            ASSERT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
            EXPECT_EQ(reader->NextMessage().Text.View(), u"after");
            reader.reset();
        }
        window.PumpPending();
        EXPECT_EQ(window.Count(PassNotice), before + (restart ? 1 : 0));  // the stopped pass was not reported
        server.reset();
        EXPECT_TRUE(WaitForOurThreadsToEnd());
    }
}

INSTANTIATE_TEST_SUITE_P(States, StopTiming,
                         testing::Values(StuckState{"SilentAfterAccept", "/silent", Stuck::Download},
                                         StuckState{"SilentAfterHeaders", "/silent-after-headers", Stuck::Download},
                                         StuckState{"Trickle", "/trickle-fast", Stuck::Download},
                                         StuckState{"ParseOfSixteenMebibytes", "/big", Stuck::Parse},
                                         StuckState{"ItemQuery", "/big-walked", Stuck::Query},
                                         StuckState{"ExtractionOfFourHundredThousandItems", "/big-walked", Stuck::ItemLoop}),
                         [](const testing::TestParamInfo<StuckState>& info) { return std::string(info.param.name); });
