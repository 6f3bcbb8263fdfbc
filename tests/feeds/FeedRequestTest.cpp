// What the reader asks of servers and how it takes their answers, seen from
// a loopback server across passes that a clock of the test's own drives: the
// agent and the headers as received, answers of 304 and requests to wait,
// compressed bodies, and a URL listed twice.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/transfer/FetchBody.h"
#include "feeds/rules/HttpDate.h"
#include "ProductVersion.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/Deflate.h"
#include "tests/support/ManualPassClock.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/TransferControlStandIn.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <iostream>
#include <map>
#include <mutex>

namespace {

using Texts = std::vector<std::string>;
constexpr UINT PassNotice = WM_APP + 11;
// The test clock counts in milliseconds, so a Retry-After of "600" is over after 600 * Second =
// 600000.
constexpr int64_t Second = 1000;
// 1994-11-06 08:49:37 UTC, the test clock's start.
const int64_t Start = *ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT");

std::string Rss(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>t</title>" + items +
           "</channel></rss>";
}

// Gives what Names gives as expected texts: Items("s", 3) yields messages reading s0, s1 and s2. A
// count of 0 yields an empty string.
std::string Items(const std::string& prefix, int count) {
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<item><link>http://127.0.0.1/" + prefix + std::to_string(i) + "</link><description>" + prefix +
                 std::to_string(i) + "</description></item>";
    return items;
}

// The value of a request header, or "(none)"; "(twice)" when it came more than once.
std::string HeaderOf(const std::string& head, const std::string& name) {
    // Doubles as the mark for "not seen yet", which the test for a second occurrence relies on.
    std::string found = "(none)";
    // Starts at the first line break, which passes over the request line; at stands on the break
    // before the line being looked at.
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const size_t end = head.find("\r\n", at + 2);
        // With "GET / HTTP/1.1\r\nA: b\r\n", at is 14 and end is 20, so the line is the 20 - 14 -
        // 2 = 4 characters from 16, "A: b". Without a closing break the line runs to the end of
        // the head.
        const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        const size_t colon = line.find(':');
        // Header names compare without regard to case, as HTTP has it. The blank line that ends a
        // head has no colon and is passed over here.
        if (colon == std::string::npos || _stricmp(line.substr(0, colon).c_str(), name.c_str()) != 0) continue;
        if (found != "(none)") return "(twice)";
        found = line.substr(colon + 1);
        // A value of nothing but spaces becomes empty: the search then gives npos, and erase takes
        // the whole string.
        found.erase(0, found.find_first_not_of(' '));
    }
    return found;
}

// Each path answers what the test put there: a status, headers and a body.
struct Reply {
    int status = 200;
    // Whole header lines, each with its own closing "\r\n".
    std::string headers;
    // Not sent with a 304, which Answer sends as headers alone.
    std::string body;
};

// Joins a scripted server, a hand-driven clock and one reader. A test sets answers with Serve,
// runs a pass with Pass and compares the texts it returns; the recorded heads then show what was
// asked. Answers are changed between passes, so each pass meets one fixed set of them.
class FeedRequestTest : public testing::Test {
protected:
    FeedRequestTest() : server([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    // Runs for each request the server takes. The head is recorded before the answer goes out, so
    // a finished pass finds its requests already counted.
    void Answer(LoopbackHttpServer::Exchange& exchange) {
        Reply reply;
        {
            // Held while the reply function runs too, so such a function must not call Serve,
            // RequestsOf or LastHead: the mutex is not recursive. It is released before anything
            // is sent.
            std::lock_guard<std::mutex> guard(mutex);
            heads[exchange.Path()].push_back(exchange.Head());
            const auto found = replies.find(exchange.Path());
            if (found == replies.end()) reply = {404, "", "<html>Not Found</html>"};
            else reply = found->second(exchange.Head());
        }
        if (reply.status == 304) exchange.Send(LoopbackHttpServer::Headers(304, reply.headers));
        else exchange.Send(LoopbackHttpServer::Response(reply.status, reply.body, reply.headers));
    }

    // Replaces an earlier answer for the same path, from the next request on.
    void Serve(const std::string& path, std::function<Reply(const std::string& head)> reply) {
        std::lock_guard<std::mutex> guard(mutex);
        replies[path] = std::move(reply);
    }
    void Serve(const std::string& path, Reply reply) {
        Serve(path, [reply](const std::string&) { return reply; });
    }
    // An RSS feed with a validator, answered 304 when the request carries it.
    void ServeWithTag(const std::string& path, const std::string& tag, const std::string& feed) {
        // The tag is compared with its quotes, exactly as the header carries it. A first request
        // has no If-None-Match, so HeaderOf gives "(none)" and the full feed goes out.
        Serve(path, [tag, feed](const std::string& head) {
            if (HeaderOf(head, "If-None-Match") == tag) return Reply{304, "ETag: " + tag + "\r\n", ""};
            return Reply{200, "ETag: " + tag + "\r\n", feed};
        });
    }
    // Counts the requests of all passes since the test began, whatever their answer; 0 for a path
    // never asked for.
    size_t RequestsOf(const std::string& path) {
        std::lock_guard<std::mutex> guard(mutex);
        return heads[path].size();
    }
    // Empty when the path was never asked for; HeaderOf then answers "(none)" for any header.
    std::string LastHead(const std::string& path) {
        std::lock_guard<std::mutex> guard(mutex);
        return heads[path].empty() ? std::string() : heads[path].back();
    }

    std::u16string List(std::initializer_list<const char*> paths) {
        std::u16string list;
        for (const char* path : paths) list += server.Url(path) + u" URL ";
        return list;
    }

    // Starts the reader on the list (its first pass) or lets its next pass
    // begin; the texts of the messages the pass stored, in order.
    Texts Pass(const std::u16string& list = {}) {
        // Taken before the pass is set going, so a notice that comes quickly is still seen as new.
        const int before = window.Count(PassNotice);
        // Only the first call builds the reader and uses the list; later calls ignore it and let
        // the running worker go on, which keeps what it remembers of each feed between passes.
        if (!reader) {
            reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, StandardFeedOperations(), clock);
            reader->Restart(list);
        } else {
            clock->NextPass();
        }
        // Does not end the test on a time-out: the texts returned are then those the store held
        // before.
        EXPECT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
        Texts texts;
        // Read from the start: every pass reads the store round once, so the cursor is back at 0.
        for (size_t i = reader->Store().Size(); i > 0; --i) {
            const FeedMessage message = reader->NextMessage();
            // Narrows each UTF-16 unit to one char, which is enough for the plain ASCII texts of
            // Items.
            texts.emplace_back(message.Text.View().begin(), message.Text.View().end());
        }
        return texts;
    }

    static Texts Names(const std::string& prefix, int count) {
        Texts texts;
        for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
        return texts;
    }
    // Builds the expected store: the feeds' messages in the order of the list.
    static Texts Join(std::initializer_list<Texts> parts) {
        Texts all;
        for (const Texts& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
    // Guards replies and heads, which the server's handler and the test both use.
    std::mutex mutex;
    std::map<std::string, std::function<Reply(const std::string&)>> replies;
    std::map<std::string, std::vector<std::string>> heads;
    // Declared after the mutex and the maps, so it is destroyed before them and its handler never
    // meets members already gone.
    LoopbackHttpServer server;
    const std::shared_ptr<ManualPassClock> clock = std::make_shared<ManualPassClock>(Start);
    // Last, so it is destroyed first, while the window, server and clock still exist. Null until
    // the first Pass, which is how Pass knows the first call.
    std::unique_ptr<FeedReader> reader;
};

}  // namespace

TEST_F(FeedRequestTest, EveryRequestNamesOurAgentAndWelcomesCompressionAndTheSecondSendsTheValidatorsBack) {
    const std::string modified = "Sat, 05 Nov 1994 10:00:00 GMT";
    Serve("/feed", Reply{200, "ETag: \"v1\"\r\nLast-Modified: " + modified + "\r\n", Rss(Items("a", 1))});
    // The redirect makes one pass send two requests, so the headers are checked on the redirected
    // one as well.
    Serve("/old", Reply{302, "Location: /feed\r\n", ""});
    Pass(List({"/old"}));
    for (const std::string path : {"/old", "/feed"}) {
        const std::string head = LastHead(path);
        std::cout << head;
        EXPECT_EQ(HeaderOf(head, "User-Agent"), "Tavrino/" TAVRINO_VERSION_TEXT) << path;
        EXPECT_EQ(HeaderOf(head, "Accept-Encoding"), "gzip, deflate") << path;
        EXPECT_EQ(HeaderOf(head, "If-None-Match"), "(none)") << path;
        EXPECT_EQ(HeaderOf(head, "Cookie"), "(none)") << path;
    }
    Pass();
    // The validators came with the answer of /feed, reached through /old, and go back to /feed on
    // the second pass.
    const std::string second = LastHead("/feed");
    EXPECT_EQ(HeaderOf(second, "If-None-Match"), "\"v1\"");
    EXPECT_EQ(HeaderOf(second, "If-Modified-Since"), modified);
    EXPECT_EQ(HeaderOf(second, "User-Agent"), "Tavrino/" TAVRINO_VERSION_TEXT);
}

TEST_F(FeedRequestTest, AnUnchangedFeedAnswered304KeepsItsMessagesInOrderAndAChangedOneReplacesThem) {
    ServeWithTag("/same", "\"s\"", Rss(Items("s", 3)));
    std::string changing = Rss(Items("c", 2));
    // Takes the body by reference, so assigning to changing between passes changes the next
    // answer. The date stays the same and the status is 200 each time: the new body must be taken
    // although Last-Modified did not move.
    Serve("/changing", [&changing](const std::string& head) {
        // Changed since any date it is asked about.
        (void)head;
        return Reply{200, "Last-Modified: Sat, 05 Nov 1994 10:00:00 GMT\r\n", changing};
    });
    ServeWithTag("/plain", "\"p\"", Rss(Items("p", 1)));
    const std::u16string list = List({"/same", "/changing", "/plain"});
    EXPECT_EQ(Pass(list), Join({Names("s", 3), Names("c", 2), Names("p", 1)}));
    changing = Rss(Items("d", 4));
    EXPECT_EQ(Pass(), Join({Names("s", 3), Names("d", 4), Names("p", 1)}));
    // A second 304 in a row: the messages must outlast more than one unchanged answer.
    EXPECT_EQ(Pass(), Join({Names("s", 3), Names("d", 4), Names("p", 1)}));
    EXPECT_EQ(RequestsOf("/same"), 3u);
    EXPECT_EQ(debug.Lines(), Texts{});
    // The store is replaced whole: a feed that now fails drops out, the 304s stay.
    Serve("/changing", Reply{500, "", ""});
    EXPECT_EQ(Pass(), Join({Names("s", 3), Names("p", 1)}));
}

TEST_F(FeedRequestTest, GzipAndDeflateBodiesGiveTheSameMessagesAsPlainOnes) {
    const std::string feed = Rss(Items("z", 50));
    // Makes sure the compressed body is under a third of the plain one, so the test really feeds
    // the decoder.
    ASSERT_LT(GzipBytes(feed).size() * 3, feed.size());
    Serve("/plain", Reply{200, "", feed});
    Serve("/gzip", Reply{200, "Content-Encoding: gzip\r\n", GzipBytes(feed)});
    Serve("/deflate", Reply{200, "Content-Encoding: deflate\r\n", DeflateBytes(feed)});
    // HTTP names the zlib format "deflate"; a decoder that takes the name for
    // the bare data only (Wine's) fails on it, and the feed is asked for once
    // more without deflate.
    Serve("/zlib", [feed](const std::string& head) {
        if (HeaderOf(head, "Accept-Encoding").find("deflate") == std::string::npos) return Reply{200, "", feed};
        return Reply{200, "Content-Encoding: deflate\r\n", ZlibBytes(feed)};
    });
    EXPECT_EQ(Pass(List({"/plain", "/gzip", "/deflate", "/zlib"})),
              Join({Names("z", 50), Names("z", 50), Names("z", 50), Names("z", 50)}));
    EXPECT_EQ(debug.Lines(), Texts{});
    // One request where the decoder takes the zlib format, two where the feed had to be asked for
    // again.
    EXPECT_LE(RequestsOf("/zlib"), 2u);
}

TEST_F(FeedRequestTest, ABodyThatCannotBeDecodedIsAskedForOnceMoreThenPassedOver) {
    std::string broken = GzipBytes(Rss(Items("b", 5)));
    // Overwrites bytes 20 to 59 and keeps the length, so the body arrives complete and only its
    // decoding fails.
    broken.replace(20, 40, 40, '\xff');
    Serve("/broken", Reply{200, "Content-Encoding: gzip\r\n", broken});
    Serve("/good", Reply{200, "", Rss(Items("g", 1))});
    EXPECT_EQ(Pass(List({"/broken", "/good"})), Names("g", 1));
    EXPECT_EQ(RequestsOf("/broken"), 2u);
    // The second request no longer offers deflate. The server sends the same broken gzip again, so
    // that attempt fails too and no third follows.
    EXPECT_EQ(HeaderOf(LastHead("/broken"), "Accept-Encoding"), "gzip");
    EXPECT_TRUE(debug.OneLineStartingWith("Tavrino: feed read broke off: InternetReadFile failed (error ")) << debug.Lines().size();
    // Said as what it is, not as a connection that broke off.
    EXPECT_EQ(reader->FeedStatuses().at(0).outcome.kind, FeedOutcomeKind::NotDecodable);
}

TEST_F(FeedRequestTest, AGzipBombEndsAtTheBodyCapWithBoundedTimeAndMemory) {
    // Twenty mebibytes of feed in about a hundred kilobytes.
    const std::string feed = Rss(Items("bomb", 1) + "@");
    // The "@" only marks the place to split: the twenty mebibytes of spaces go between the last
    // item and the closing tags. The decoded feed stays well formed, so its size is the one reason
    // to drop it.
    const std::string bomb = GzipRun(feed.substr(0, feed.find('@')), ' ', size_t(20) << 20, feed.substr(feed.find('@') + 1));
    ASSERT_LT(bomb.size(), size_t(200) << 10);
    Serve("/bomb", Reply{200, "Content-Encoding: gzip\r\n", bomb});
    Serve("/good", Reply{200, "", Rss(Items("g", 1))});
    PROCESS_MEMORY_COUNTERS before{};
    before.cb = sizeof before;
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Pass(List({"/bomb", "/good"})), Names("g", 1));
    const ULONGLONG elapsed = GetTickCount64() - start;
    PROCESS_MEMORY_COUNTERS after{};
    after.cb = sizeof after;
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    // Wine counts the heap's large blocks in the working set, not in the pagefile usage.
    const size_t grown = after.PeakWorkingSetSize - before.WorkingSetSize;
    std::cout << "A gzip bomb of " << bomb.size() << " bytes was dropped in " << elapsed << " ms; peak memory grew by "
              << (grown >> 20) << " MiB\n";
    EXPECT_EQ(debug.Lines(), Texts{"Tavrino: feed dropped: its body passed the bound of its size\n"});
    // The same bounds as for sixteen mebibytes sent plain.
    EXPECT_LT(grown, size_t(128) << 20);
    EXPECT_LT(elapsed, TimeBudget::Arrival());
}

TEST(FetchBodyCap, CountsTheDecodedBody) {
    const std::string decoded(size_t(2) << 20, 'x');
    const std::string gzip = GzipRun("", 'x', decoded.size(), "");
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, gzip, "Content-Encoding: gzip\r\n"));
    });
    DebugCapture debug;
    // The bound is inclusive: a cap of 2097151 drops the body of 2097152 bytes, a cap of 2097152
    // lets it through. The compressed body is far below both, so counting received bytes would
    // pass it twice.
    for (const size_t cap : {decoded.size() - 1, decoded.size()}) {
        TransferControlStandIn control;
        DownloadLimits limits;
        limits.maxBodyLength = cap;
        const FeedAnswer answer = FetchBody(control, server.Url("/feed"), {}, limits);
        ASSERT_EQ(answer.body.has_value(), cap == decoded.size()) << cap;
        if (answer.body) EXPECT_EQ(answer.body->Length(), decoded.size());
    }
    // One line for two fetches: only the smaller cap drops the body.
    EXPECT_EQ(debug.Lines(), Texts{"Tavrino: feed dropped: its body passed the bound of its size\n"});
}

TEST_F(FeedRequestTest, AServerThatAsksToWaitIsNotAskedBeforeThenAndTheOtherFeedsStillArrive) {
    const std::string until = "Sun, 06 Nov 1994 09:49:37 GMT";  // an hour after the start
    struct Case {
        const char* path;
        int status;
        std::string retryAfter;
        int64_t wait;
    };
    // Covers both forms of Retry-After, a number of seconds and a date, and both statuses that
    // carry it.
    const Case cases[] = {{"/seconds", 429, "600", 600 * Second}, {"/date", 503, until, 3600 * Second}};
    std::map<std::string, bool> waiting;
    for (const Case& c : cases) {
        // path + 1 leaves out the slash, so the messages of "/seconds" read seconds0 and seconds1.
        ServeWithTag(c.path, "\"t\"", Rss(Items(c.path + 1, 2)));
        waiting[c.path] = false;
    }
    Serve("/other", Reply{200, "", Rss(Items("o", 1))});
    const std::u16string list = List({"/seconds", "/other", "/date"});
    const Texts all = Join({Names("seconds", 2), Names("o", 1), Names("date", 2)});
    EXPECT_EQ(Pass(list), all);
    for (const Case& c : cases)
        Serve(c.path, Reply{c.status, "Retry-After: " + c.retryAfter + "\r\n", "<html>busy</html>"});
    // Asked to wait: the messages stay.
    EXPECT_EQ(Pass(), all);
    for (const Case& c : cases) {
        EXPECT_EQ(RequestsOf(c.path), 2u) << c.path;
        // The normal answer is back at once, so a request sent too early would succeed and leave
        // the messages as they are; only the request counts can show it.
        ServeWithTag(c.path, "\"t\"", Rss(Items(c.path + 1, 2)));
    }
    // Not asked again before its time, however many passes come.
    for (const int64_t step : {int64_t(1), 299 * Second, 301 * Second - 2}) {
        clock->Advance(step);
        EXPECT_EQ(Pass(), all);
        EXPECT_EQ(RequestsOf("/seconds"), 2u);
        EXPECT_EQ(RequestsOf("/date"), 2u);
    }
    // One request in each of the five passes so far: the waiting of the others does not hold this
    // feed back.
    EXPECT_EQ(RequestsOf("/other"), 5u);
    clock->Advance(1);  // 600 s
    EXPECT_EQ(Pass(), all);
    EXPECT_EQ(RequestsOf("/seconds"), 3u);
    EXPECT_EQ(RequestsOf("/date"), 2u);
    // The validator from the first pass outlasts both the 429 and the passes without a request.
    EXPECT_EQ(HeaderOf(LastHead("/seconds"), "If-None-Match"), "\"t\"");
    // Brings the clock to 3599999 ms after the start, the last moment at which /date must still be
    // left alone.
    clock->Advance(3000 * Second - 1);
    EXPECT_EQ(Pass(), all);
    EXPECT_EQ(RequestsOf("/date"), 2u);
    clock->Advance(1);  // 3600 s
    EXPECT_EQ(Pass(), all);
    EXPECT_EQ(RequestsOf("/date"), 3u);
    EXPECT_EQ(debug.Lines(), Texts{});
}

TEST_F(FeedRequestTest, ADuplicateUrlIsRequestedOncePerPass) {
    Serve("/twice", Reply{200, "", Rss(Items("t", 2))});
    Serve("/once", Reply{200, "", Rss(Items("o", 1))});
    // The one answer fills both places of the URL in the list, so its messages appear twice.
    const Texts texts = Join({Names("t", 2), Names("o", 1), Names("t", 2)});
    EXPECT_EQ(Pass(List({"/twice", "/once", "/twice"})), texts);
    EXPECT_EQ(RequestsOf("/twice"), 1u);
    EXPECT_EQ(Pass(), texts);
    // The answer is shared within a pass only; the next pass asks the server again, once.
    EXPECT_EQ(RequestsOf("/twice"), 2u);
    EXPECT_EQ(RequestsOf("/once"), 2u);
}
