// The reader's cache file on the platform: a start shows what the last one
// learnt before any request is answered and asks each feed with its
// validators; a file that does not read is set aside, said once, and nothing
// else is lost; writers at once lose none of each other's entries.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/cache/FeedCacheCodec.h"
#include "feeds/worker/FeedCacheFile.h"
#include "feeds/worker/FeedReader.h"
#include "platform/UniqueHandle.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

constexpr UINT PassNotice = WM_APP + 7, NewsNotice = WM_APP + 8;

std::string Rss(const std::string& text) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title><item><link>http://127.0.0.1/" + text +
           "</link><description>" + text + "</description></item></channel></rss>";
}

// A folder of its own under the temporary folder, removed with what it holds.
class TempFolder {
public:
    TempFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        static std::atomic<int> made{0};
        path_ = std::wstring(temp) + L"tavrino-cache-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() {
        for (const std::wstring& name : Names()) DeleteFileW((path_ + L"\\" + name).c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

private:
    std::wstring path_;
};

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::wstring& path, const std::string& bytes) {
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << bytes;
}

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// Feeds by path, each with its validators; a held server takes requests and
// answers none until released; a request with the feed's validators gets 304.
class FeedCacheFileTest : public testing::Test {
protected:
    FeedCacheFileTest()
        : server([this](LoopbackHttpServer::Exchange& exchange) {
              {
                  std::lock_guard<std::mutex> guard(lock);
                  heads.push_back(exchange.Head());
              }
              SetEvent(requested.Get());
              if (held) WaitForSingleObject(released.Get(), TimeBudget::Arrival());
              ++answered;
              const std::string& path = exchange.Path();
              const std::string etag = "\"" + path.substr(1) + "-1\"";
              if (path == "/dated") {
                  const std::string date = "Sun, 03 Jan 2027 10:00:00 GMT";
                  if (exchange.Head().find("If-Modified-Since: " + date) != std::string::npos)
                      exchange.Send(LoopbackHttpServer::Response(304, ""));
                  else
                      exchange.Send(LoopbackHttpServer::Response(200, Rss("dated story"), "Last-Modified: " + date + "\r\n"));
              } else if (exchange.Head().find("If-None-Match: " + etag) != std::string::npos) {
                  exchange.Send(LoopbackHttpServer::Response(304, ""));
              } else {
                  exchange.Send(LoopbackHttpServer::Response(200, Rss(path.substr(1) + " story"), "ETag: " + etag + "\r\n"));
              }
          }) {}
    ~FeedCacheFileTest() override {
        SetEvent(released.Get());
        reader.reset();
    }

    std::u16string List(std::initializer_list<const char*> paths) {
        std::u16string list;
        for (const char* path : paths) list += server.Url(path) + u" URL ";
        return list;
    }
    // A reader of a start of its own (a file object of its own, as another process has) on the folder's cache.
    void Start(const std::u16string& list) {
        reader = std::make_unique<FeedReader>(window.Handle(), PassNotice);
        reader->SetNewsNotice(NewsNotice);
        reader->SetCache(std::make_shared<FeedCacheFile>(folder.Path()));
        passesBefore = window.Count(PassNotice);
        newsBefore = window.Count(NewsNotice);
        ASSERT_TRUE(reader->Restart(list));
    }
    bool PassEnds() {
        return window.PumpUntil([&] { return window.Count(PassNotice) > passesBefore; }, TimeBudget::Arrival());
    }
    bool NewsComes() {
        return window.PumpUntil([&] { return window.Count(NewsNotice) > newsBefore; }, TimeBudget::Arrival());
    }
    std::vector<std::string> Heads() {
        std::lock_guard<std::mutex> guard(lock);
        return heads;
    }
    std::vector<std::string> Stored() {
        std::vector<std::string> texts;
        for (size_t i = reader->Store().Size(); i > 0; --i) texts.push_back(Narrow(reader->NextMessage().Text.View()));
        return texts;
    }
    FeedCacheContents Cache() { return DecodeFeedCache(ReadAll(folder / FeedCacheFile::FileName)); }

    ComApartment apartment;
    NoticeWindow window;
    TempFolder folder;
    std::mutex lock;
    std::vector<std::string> heads;
    std::atomic<bool> held{false};
    std::atomic<int> answered{0};
    const UniqueHandle requested{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    const UniqueHandle released{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    LoopbackHttpServer server;
    std::unique_ptr<FeedReader> reader;
    int passesBefore = 0, newsBefore = 0;
};

using Texts = std::vector<std::string>;

}  // namespace

TEST_F(FeedCacheFileTest, AStartShowsWhatTheLastLearntBeforeAnyAnswerAndAsksWithItsValidators) {
    // One address names credentials: its entry would hold the secret, so it is never kept.
    const std::string secret = "http://reader:s3cr3t-word@127.0.0.1:" + std::to_string(server.Port()) + "/secret";
    const std::u16string list = List({"/alpha", "/dated"}) + std::u16string(secret.begin(), secret.end());
    Start(list);
    ASSERT_TRUE(PassEnds());
    EXPECT_EQ(Stored(), (Texts{"alpha story", "dated story", "secret story"}));
    // The pass's end is reported once the cache holds it.
    FeedCacheContents kept = Cache();
    ASSERT_EQ(kept.fault, FeedCacheFault::None);
    ASSERT_EQ(kept.feeds.size(), 2u);
    const std::string bytes = ReadAll(folder / FeedCacheFile::FileName);
    EXPECT_EQ(bytes.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("s\0" "3\0" "c\0", 6)), std::string::npos);
    const int64_t keptAt = kept.feeds[0].keptAt;
    reader.reset();

    // Started again while the server holds every request.
    held = true;
    heads.clear();
    Start(list);
    ASSERT_TRUE(NewsComes());
    EXPECT_EQ(answered.load(), 1 + 2);  // the first start's three, none of this one's
    EXPECT_EQ(Stored(), (Texts{"alpha story", "dated story"}));
    const std::vector<FeedStatus> statuses = reader->FeedStatuses();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(Narrow(statuses[0].OutcomeText()), "remembered from " + Narrow(UtcTimeText(keptAt)));
    EXPECT_EQ(statuses[0].messageCount, 1u);
    EXPECT_NE(statuses[0].triedUtcMilliseconds, 0);
    EXPECT_EQ(statuses[2].outcome.kind, FeedOutcomeKind::NotYetRead);
    // Its first request carries the validators of the last good answer.
    ASSERT_EQ(WaitForSingleObject(requested.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0);
    SetEvent(released.Get());
    ASSERT_TRUE(PassEnds());
    const Texts seen = Heads();
    ASSERT_EQ(seen.size(), 3u);
    for (const std::string& head : seen) {
        const bool conditional = head.find("If-None-Match: \"alpha-1\"") != std::string::npos ||
                                 head.find("If-Modified-Since: Sun, 03 Jan 2027 10:00:00 GMT") != std::string::npos;
        EXPECT_EQ(conditional, head.find("/secret") == std::string::npos) << head;
    }
    EXPECT_EQ(Stored(), (Texts{"alpha story", "dated story", "secret story"}));
    EXPECT_EQ(Narrow(reader->FeedStatuses()[0].OutcomeText()), "not changed since the last pass");
    // The confirmation is learnt too: the next start remembers it from this pass.
    kept = Cache();
    ASSERT_EQ(kept.feeds.size(), 2u);
    EXPECT_GE(kept.feeds[0].keptAt, keptAt);
}

TEST_F(FeedCacheFileTest, AFileThatDoesNotReadIsSetAsideAndSaidOnceAndNothingElseIsLost) {
    // A good file that remembers the feed: read, it would make the first request conditional.
    RememberedFeed feed;
    feed.url = server.Url("/alpha");
    feed.validators.etag = "\"alpha-1\"";
    feed.kept = {FeedMessage{SharedText(u"http://127.0.0.1/old"), SharedText(u"old story")}};
    feed.learnt = feed.keptAt = feed.tried = 1798891200000;
    const std::string good = EncodeFeedCache({feed});
    std::string flipped = good, newer = good;
    flipped[good.size() / 2] ^= 0x40;
    newer[8] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"corrupt", flipped, "damaged"},
        {"truncated", good.substr(0, good.size() - 11), "cut short"},
        {"oversized", good + std::string(FeedCacheMostBytes, '\0'), "too large"},
        {"foreign", "[feeds]\r\nalpha=" + Narrow(feed.url) + "\r\n", "not a feed cache"},
        {"of a newer version", newer, "of a later version"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        WriteAll(folder / FeedCacheFile::FileName, row.bytes);
        WriteAll(folder / L"notes.txt", "the user's own");
        heads.clear();
        DebugCapture debug;
        Start(List({"/alpha"}));
        ASSERT_TRUE(PassEnds());
        // Nothing remembered: "Connecting..." until the feed came, and a whole first request.
        EXPECT_EQ(Stored(), Texts{"alpha story"});
        ASSERT_EQ(Heads().size(), 1u);
        EXPECT_EQ(Heads()[0].find("If-None-Match"), std::string::npos);
        reader.reset();
        // Said once, naming the file and what it was.
        const std::vector<std::string> lines = debug.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Tavrino: the feed cache ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(row.said), std::string::npos) << lines[0];
        // Set aside beside it with every byte; the user's own file untouched; a new cache written.
        std::vector<std::wstring> aside;
        for (const std::wstring& name : folder.Names())
            if (name.rfind(L"feed-cache.bin.set-aside-", 0) == 0) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(lines[0].find(std::string(aside[0].begin(), aside[0].end())), std::string::npos);
        EXPECT_EQ(ReadAll(folder / aside[0]), row.bytes);
        EXPECT_EQ(ReadAll(folder / L"notes.txt"), "the user's own");
        const FeedCacheContents kept = Cache();
        ASSERT_EQ(kept.fault, FeedCacheFault::None);
        ASSERT_EQ(kept.feeds.size(), 1u);
        EXPECT_EQ(kept.feeds[0].kept.at(0).Text, std::u16string_view(u"alpha story"));
        DeleteFileW((folder / aside[0]).c_str());
    }
}

TEST_F(FeedCacheFileTest, WritersAtOnceLoseNoneOfEachOthersEntries) {
    // Each writer a file object of its own, as each process has; all write at once, again and again.
    constexpr int Writers = 8, Rounds = 6;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    const UniqueHandle go{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&, w] {
            FeedCacheFile file(folder.Path());
            WaitForSingleObject(go.Get(), TimeBudget::Arrival());
            for (int round = 0; round < Rounds; ++round) {
                RememberedFeed feed;
                feed.url = u"http://writer" + std::u16string(1, char16_t(u'0' + w)) + u"/" +
                           std::u16string(1, char16_t(u'0' + round));
                feed.kept = {FeedMessage{SharedText(u"l"), SharedText(std::u16string(2000, char16_t(u'a' + w)))}};
                feed.learnt = 1798891200000 + round;
                if (!file.Write({feed}, 1798891200000 + Rounds, nullptr)) ++failed;
            }
        });
    SetEvent(go.Get());
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed.load(), 0);
    const FeedCacheContents kept = Cache();
    ASSERT_EQ(kept.fault, FeedCacheFault::None);
    EXPECT_EQ(kept.feeds.size(), size_t(Writers * Rounds));
    EXPECT_EQ(folder.Names(), std::vector<std::wstring>{FeedCacheFile::FileName});  // nothing set aside, nothing left beside
}

TEST_F(FeedCacheFileTest, AControlKeepsItsCacheInTheFolderTheEnvironmentNamesOrInTheUsersLocalApplicationData) {
    wchar_t before[MAX_PATH] = L"";
    const bool had = GetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", before, MAX_PATH) > 0;
    SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", folder.Path().c_str());
    const auto named = UserFeedCache();
    SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", L"None");
    const auto none = UserFeedCache();
    SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", nullptr);
    const auto user = UserFeedCache();
    SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", had ? before : nullptr);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Path(), folder / FeedCacheFile::FileName);
    EXPECT_FALSE(none);
    ASSERT_TRUE(user);
    wchar_t local[MAX_PATH] = L"";
    ASSERT_GT(ExpandEnvironmentStringsW(L"%LOCALAPPDATA%", local, MAX_PATH), 0u);
    EXPECT_EQ(user->Path(), std::wstring(local) + L"\\Tavrino\\feed-cache.bin");
}
