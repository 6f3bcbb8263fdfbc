// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/DownloadFeed.h"
#include "feeds/transfer/FeedTransfer.h"
#include "feeds/transfer/FetchBody.h"
#include "kit/Module.h"
#include "platform/UniqueHandle.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/TransferControlStandIn.h"
#include "tests/support/WorkerControlStandIn.h"
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

std::string Pattern(size_t length) {
    std::string body(length, '\0');
    for (size_t i = 0; i < length; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return body;
}

std::string Bytes(const FeedBody& body) { return std::string(reinterpret_cast<const char*>(body.Data()), body.Length()); }

// How a body leaves the server: framing and the sizes of the pieces written
// (with a short pause between pieces, so that they arrive apart).
enum class Framing { Length, Chunked, Close };
struct Delivery {
    const char* name;
    size_t length;
    Framing framing;
    std::vector<size_t> pieces;  // repeated until the body is sent
};

void Deliver(LoopbackHttpServer::Exchange& exchange, const std::string& body, const Delivery& delivery) {
    switch (delivery.framing) {
    case Framing::Length:
        exchange.Send(LoopbackHttpServer::Headers(200, "Content-Length: " + std::to_string(body.size()) + "\r\n"));
        break;
    case Framing::Chunked: exchange.Send(LoopbackHttpServer::Headers(200, "Transfer-Encoding: chunked\r\n")); break;
    case Framing::Close: exchange.Send(LoopbackHttpServer::Headers(200)); break;
    }
    size_t sent = 0;
    for (size_t i = 0; sent < body.size(); ++i) {
        const size_t piece = std::min(delivery.pieces[i % delivery.pieces.size()], body.size() - sent);
        std::string bytes = body.substr(sent, piece);
        if (delivery.framing == Framing::Chunked) {
            char size[16];
            snprintf(size, sizeof size, "%zx\r\n", piece);
            bytes = size + bytes + "\r\n";
        }
        if (!exchange.Send(bytes) || !exchange.Pause(2)) return;
        sent += piece;
    }
    if (delivery.framing == Framing::Chunked) exchange.Send("0\r\n\r\n");
}

// One transfer runs on the test thread, under a stand-in for whoever runs it.
class FetchBodyTest : public testing::Test {
protected:
    std::optional<FeedBody> Fetch(const std::u16string& url, size_t maxBodyLength = MaxFeedBodyLength) {
        DownloadLimits limits;
        limits.maxBodyLength = maxBodyLength;
        return FetchBody(control, url, {}, limits).body;
    }

    TransferControlStandIn control;
    DebugCapture debug;
};

class DeliveryTest : public FetchBodyTest, public testing::WithParamInterface<Delivery> {};

UniqueHandle ManualEvent() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

}  // namespace

TEST_P(DeliveryTest, ReturnsTheWholeBodyFollowedByAZeroByteHoweverItArrives) {
    const Delivery delivery = GetParam();
    const std::string body = Pattern(delivery.length);
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) { Deliver(exchange, body, delivery); });
    const std::optional<FeedBody> result = Fetch(server.Url(std::string("/feed?") + delivery.name));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Length(), body.size());
    EXPECT_EQ(Bytes(*result), body);
    EXPECT_EQ(result->Data()[result->Length()], 0);
    EXPECT_EQ(debug.Lines(), Lines{});
    EXPECT_FALSE(control.CurrentTransfer());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DeliveryTest,
    testing::Values(Delivery{"exact2048", 2048, Framing::Length, {2048}},
                    Delivery{"exact2048bytes", 2048, Framing::Close, {1, 2046, 1}},
                    Delivery{"exact2048chunked", 2048, Framing::Chunked, {1000, 1048}},
                    Delivery{"five5000", 5000, Framing::Length, {5000}},
                    Delivery{"five5000odd", 5000, Framing::Length, {1, 2047, 2049, 3}},
                    Delivery{"five5000chunked", 5000, Framing::Chunked, {777, 13}},
                    Delivery{"five5000close", 5000, Framing::Close, {4095, 905}}),
    [](const testing::TestParamInfo<Delivery>& info) { return std::string(info.param.name); });

TEST_F(FetchBodyTest, AnEmptyBodyGivesNothingAndSaysNothing) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "")); });
    EXPECT_FALSE(Fetch(server.Url("/empty")));
    EXPECT_EQ(debug.Lines(), Lines{});
    EXPECT_EQ(server.Requests(), Lines{"/empty"});
}

TEST_F(FetchBodyTest, AnErrorPageIsReturnedLikeAnyOtherBody) {
    const std::string page = "<html><body><h1>Not Found</h1></body></html>";
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(404, page, "Content-Type: text/html\r\n"));
    });
    const std::optional<FeedBody> result = Fetch(server.Url("/missing"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), page);
    EXPECT_EQ(debug.Lines(), Lines{});
}

TEST_F(FetchBodyTest, ABodyWithZeroBytesComesBackWhole) {
    const std::string body("ab\0cd\0", 6);
    LoopbackHttpServer server(
        [&](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, body)); });
    const std::optional<FeedBody> result = Fetch(server.Url("/zeros"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), body);
    EXPECT_EQ(result->Data()[6], 0);
}

TEST_F(FetchBodyTest, ARedirectIsFollowed) {
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        if (exchange.Path() == "/old")
            exchange.Send(LoopbackHttpServer::Response(302, "", "Location: /new?x=1\r\n"));
        else
            exchange.Send(LoopbackHttpServer::Response(200, "moved here"));
    });
    const std::optional<FeedBody> result = Fetch(server.Url("/old"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), "moved here");
    EXPECT_EQ(server.Requests(), (Lines{"/old", "/new?x=1"}));
}

TEST_F(FetchBodyTest, AnUnreachablePortCannotBeOpened) {
    const unsigned short port = LoopbackHttpServer::UnusedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/feed";
    EXPECT_FALSE(Fetch(std::u16string(url.begin(), url.end())));
    EXPECT_TRUE(debug.OneLineStartingWith("Tavrino: feed not opened: InternetOpenUrlW failed (error ")) << debug.Lines().size();
    EXPECT_FALSE(control.CurrentTransfer());
}

TEST_F(FetchBodyTest, AClosedTransferFailsTheReadAndIsClosedOnlyOnce) {
    // The server sends one piece and waits; once the read of the rest is in
    // progress the test closes the transfer as destruction would, then lets
    // the server finish, so that the read returns also where closing alone
    // does not end it.
    const UniqueHandle pieceSent = ManualEvent(), closed = ManualEvent();
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Headers(200) + "partial");
        SetEvent(pieceSent.Get());
        WaitForSingleObject(closed.Get(), TimeBudget::Arrival());
        exchange.Send(std::string(4096, 'x'));
    });
    std::thread closer([&] {
        // The open is the first blocking call; a read of the body comes after it.
        if (WaitForSingleObject(pieceSent.Get(), TimeBudget::Arrival()) == WAIT_OBJECT_0 &&
            control.WaitInsideCall(2, TimeBudget::Arrival()))
            control.RequestStop(true);
        SetEvent(closed.Get());
    });
    EXPECT_FALSE(Fetch(server.Url("/closed")));
    closer.join();
    EXPECT_TRUE(control.StopRequested()) << "the read never began";
    EXPECT_FALSE(control.CurrentTransfer());
    EXPECT_NE(control.TransferWatch().Watched(), nullptr);
    EXPECT_EQ(control.TransferWatch().Closings(), 1);
    // Where closing ends the read, it fails; where it does not, the read
    // returns the rest and the stop is seen after it, which says nothing.
    const Lines lines = debug.Lines();
    EXPECT_TRUE(lines.empty() || debug.OneLineStartingWith("Tavrino: feed read broke off: InternetReadFile failed (error ")) << lines.size();
}

TEST_F(FetchBodyTest, AFinishedTransferIsClosedOnce) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "body")); });
    ASSERT_TRUE(Fetch(server.Url("/done")));
    EXPECT_FALSE(control.CurrentTransfer());
    ASSERT_NE(control.TransferWatch().Watched(), nullptr);
    EXPECT_EQ(control.TransferWatch().Closings(), 1);
}

TEST_F(FetchBodyTest, AStopRequestedBeforehandOpensNothing) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "body")); });
    control.RequestStop(false);
    EXPECT_FALSE(Fetch(server.Url("/stopped")));
    EXPECT_EQ(control.BlockingCalls(), 0);
    EXPECT_EQ(server.Requests(), Lines{});
}

TEST_F(FetchBodyTest, ABodyLongerThanTheBoundIsDroppedLikeAFailedRead) {
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Headers(200));
        while (exchange.Send(std::string(65536, 'x'))) {
        }
    });
    EXPECT_FALSE(Fetch(server.Url("/endless-small"), 100000));
    EXPECT_EQ(debug.Lines(), Lines{"Tavrino: feed dropped: its body passed the bound of its size\n"});
    EXPECT_FALSE(control.CurrentTransfer());
}

namespace {

// DownloadFeed runs on the test thread, under a stand-in for its worker; the
// transfer runs on a thread of its own.
class DownloadFeedTest : public testing::Test {
protected:
    // Every transfer thread holds the module: once the unload check says
    // yes, no thread of ours is left.
    static bool WaitForTransfersToEnd() {
        return PollUntil([] { return Module::LockCount() == 0; }, TimeBudget::Arrival());
    }
    static DWORD Since(ULONGLONG start) { return static_cast<DWORD>(GetTickCount64() - start); }

    WorkerControlStandIn control;
    DebugCapture debug;
};

}  // namespace

TEST_F(DownloadFeedTest, ReturnsTheBodyThatTheTransferFetched) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "feed body")); });
    const std::optional<FeedBody> body = DownloadFeed(control, server.Url("/feed")).body;
    ASSERT_TRUE(body);
    EXPECT_EQ(Bytes(*body), "feed body");
    EXPECT_EQ(Module::LockCount(), 0);  // the transfer thread was waited for
    EXPECT_EQ(debug.Lines(), Lines{});
}

TEST_F(DownloadFeedTest, AStopGivesTheTransferUpAtOnceAndTheNextTransferOfItsUrlWaitsForIt) {
    // The first request is held until the test releases it; each request
    // records whether the release had come before it arrived.
    const UniqueHandle requested = ManualEvent(), release = ManualEvent();
    std::mutex mutex;
    std::vector<bool> afterRelease;
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        bool first = false;
        {
            std::lock_guard<std::mutex> guard(mutex);
            afterRelease.push_back(WaitForSingleObject(release.Get(), 0) == WAIT_OBJECT_0);
            first = afterRelease.size() == 1;
        }
        if (first) {
            SetEvent(requested.Get());
            WaitForSingleObject(release.Get(), TimeBudget::Arrival());
        }
        exchange.Send(LoopbackHttpServer::Response(200, "late"));
    });
    const std::u16string url = server.Url("/silent");
    ULONGLONG stopped = 0;
    std::thread stopper([&] {
        WaitForSingleObject(requested.Get(), TimeBudget::Arrival());
        stopped = GetTickCount64();
        control.RequestStop();
    });
    EXPECT_FALSE(DownloadFeed(control, url).body);
    const DWORD stop = Since(stopped);
    stopper.join();
    std::cout << "A stop during a transfer returned after " << stop << " ms\n";
    EXPECT_LT(stop, TimeBudget::Stop());
    EXPECT_EQ(debug.Lines(), Lines{});  // a stop is no failure
    // The call given up is still blocked: a new transfer of the URL waits for
    // it, and asks nothing of the server meanwhile, until its deadline...
    EXPECT_NE(FeedTransfer::GivenUp(url), nullptr);
    WorkerControlStandIn waiting;
    DownloadLimits limits;
    limits.deadlineMilliseconds = 200;
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(DownloadFeed(waiting, url, {}, limits).body);
    EXPECT_GE(Since(start), limits.deadlineMilliseconds - 16);
    EXPECT_EQ(debug.Lines(), Lines{"Tavrino: feed given up: an earlier transfer of it did not end in time\n"});
    EXPECT_EQ(server.Requests(), Lines{"/silent"});
    // ... or until it ends: then the URL is fetched again, and its request
    // comes only after the first one was answered.
    std::optional<FeedBody> body;
    std::thread next([&] {
        WorkerControlStandIn again;
        body = DownloadFeed(again, url).body;
    });
    SetEvent(release.Get());
    next.join();
    ASSERT_TRUE(body);
    EXPECT_EQ(Bytes(*body), "late");
    EXPECT_EQ(server.Requests(), (Lines{"/silent", "/silent"}));
    EXPECT_EQ(afterRelease, (std::vector<bool>{false, true}));
    ASSERT_TRUE(WaitForTransfersToEnd());
    EXPECT_EQ(FeedTransfer::GivenUp(url), nullptr);
}

TEST_F(DownloadFeedTest, AStopEndsTheWaitForAGivenUpTransferOfTheSameUrl) {
    const UniqueHandle requested = ManualEvent(), release = ManualEvent();
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        SetEvent(requested.Get());
        WaitForSingleObject(release.Get(), TimeBudget::Arrival());
        exchange.Send(LoopbackHttpServer::Response(200, "late"));
    });
    const std::u16string url = server.Url("/held");
    std::thread stopper([&] {
        WaitForSingleObject(requested.Get(), TimeBudget::Arrival());
        control.RequestStop();
    });
    EXPECT_FALSE(DownloadFeed(control, url).body);
    stopper.join();
    // The next download of the URL waits for the first; a stop that comes
    // once it has looked at the stop the first time ends that wait at once.
    WorkerControlStandIn waiting;
    ULONGLONG stopped = 0;
    std::thread waitStopper([&] {
        PollUntil([&] { return waiting.StopChecks() > 0; }, TimeBudget::Arrival());
        stopped = GetTickCount64();
        waiting.RequestStop();
    });
    EXPECT_FALSE(DownloadFeed(waiting, url).body);
    const DWORD stop = Since(stopped);
    waitStopper.join();
    EXPECT_LT(stop, TimeBudget::Stop());
    EXPECT_EQ(server.Requests(), Lines{"/held"});
    EXPECT_EQ(debug.Lines(), Lines{});
    SetEvent(release.Get());
    ASSERT_TRUE(WaitForTransfersToEnd());
}

TEST_F(DownloadFeedTest, ATransferPastTheDeadlineIsGivenUpLikeAFailedRead) {
    // A trickle that no receive time-out notices: one byte every few milliseconds.
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Headers(200));
        while (exchange.Send("x") && exchange.Pause(5)) {
        }
    });
    DownloadLimits limits;
    limits.deadlineMilliseconds = 300;
    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE(DownloadFeed(control, server.Url("/trickle"), {}, limits).body);
    const DWORD elapsed = Since(start);
    EXPECT_GE(elapsed, limits.deadlineMilliseconds - 16);
    EXPECT_LT(elapsed, limits.deadlineMilliseconds + TimeBudget::Stop());
    EXPECT_EQ(debug.Lines(), Lines{"Tavrino: feed given up: its download passed the deadline\n"});
}
