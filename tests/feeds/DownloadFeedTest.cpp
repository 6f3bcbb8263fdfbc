// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/DownloadFeed.h"
#include "platform/UniqueHandle.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TimeBudget.h"
#include "tests/support/TransferControlStandIn.h"
#include <gtest/gtest.h>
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

// DownloadFeed runs on the test thread, under a stand-in for its worker.
class DownloadFeedTest : public testing::Test {
protected:
    TransferControlStandIn control;
    DebugCapture debug;
};

class DeliveryTest : public DownloadFeedTest, public testing::WithParamInterface<Delivery> {};

}  // namespace

TEST_P(DeliveryTest, ReturnsTheWholeBodyFollowedByAZeroByteHoweverItArrives) {
    const Delivery delivery = GetParam();
    const std::string body = Pattern(delivery.length);
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) { Deliver(exchange, body, delivery); });
    const std::optional<FeedBody> result = DownloadFeed(control, server.Url(std::string("/feed?") + delivery.name));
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

TEST_F(DownloadFeedTest, AnEmptyBodyGivesNothingAndSaysNothing) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "")); });
    EXPECT_FALSE(DownloadFeed(control, server.Url("/empty")));
    EXPECT_EQ(debug.Lines(), Lines{});
    EXPECT_EQ(server.Requests(), Lines{"/empty"});
}

TEST_F(DownloadFeedTest, AnErrorPageIsReturnedLikeAnyOtherBody) {
    const std::string page = "<html><body><h1>Not Found</h1></body></html>";
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(404, page, "Content-Type: text/html\r\n"));
    });
    const std::optional<FeedBody> result = DownloadFeed(control, server.Url("/missing"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), page);
    EXPECT_EQ(debug.Lines(), Lines{});
}

TEST_F(DownloadFeedTest, ABodyWithZeroBytesComesBackWhole) {
    const std::string body("ab\0cd\0", 6);
    LoopbackHttpServer server(
        [&](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, body)); });
    const std::optional<FeedBody> result = DownloadFeed(control, server.Url("/zeros"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), body);
    EXPECT_EQ(result->Data()[6], 0);
}

TEST_F(DownloadFeedTest, ARedirectIsFollowed) {
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        if (exchange.Path() == "/old")
            exchange.Send(LoopbackHttpServer::Response(302, "", "Location: /new?x=1\r\n"));
        else
            exchange.Send(LoopbackHttpServer::Response(200, "moved here"));
    });
    const std::optional<FeedBody> result = DownloadFeed(control, server.Url("/old"));
    ASSERT_TRUE(result);
    EXPECT_EQ(Bytes(*result), "moved here");
    EXPECT_EQ(server.Requests(), (Lines{"/old", "/new?x=1"}));
}

TEST_F(DownloadFeedTest, AnUnreachablePortCannotBeOpened) {
    const unsigned short port = LoopbackHttpServer::UnusedPort();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/feed";
    EXPECT_FALSE(DownloadFeed(control, std::u16string(url.begin(), url.end())));
    EXPECT_EQ(debug.Lines(), Lines{"InternetConnectA failed\n"});
    EXPECT_FALSE(control.CurrentTransfer());
}

TEST_F(DownloadFeedTest, AClosedTransferFailsTheReadAndIsClosedOnlyOnce) {
    // The server sends one piece and waits; once the read of the rest is in
    // progress the test closes the transfer as destruction would, then lets
    // the server finish, so that the read returns also where closing alone
    // does not end it.
    const UniqueHandle pieceSent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const UniqueHandle closed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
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
    EXPECT_FALSE(DownloadFeed(control, server.Url("/closed")));
    closer.join();
    EXPECT_TRUE(control.StopRequested()) << "the read never began";
    EXPECT_FALSE(control.CurrentTransfer());
    EXPECT_NE(control.TransferWatch().Watched(), nullptr);
    EXPECT_EQ(control.TransferWatch().Closings(), 1);
    // Where closing ends the read, it fails; where it does not, the read
    // returns the rest and the stop is seen after it, which says nothing.
    const Lines lines = debug.Lines();
    EXPECT_TRUE(lines.empty() || lines == Lines{"InternetReadFile failed\n"}) << lines.size();
}

TEST_F(DownloadFeedTest, AFinishedTransferIsClosedOnce) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "body")); });
    ASSERT_TRUE(DownloadFeed(control, server.Url("/done")));
    EXPECT_FALSE(control.CurrentTransfer());
    ASSERT_NE(control.TransferWatch().Watched(), nullptr);
    EXPECT_EQ(control.TransferWatch().Closings(), 1);
}

TEST_F(DownloadFeedTest, AStopRequestedBeforehandOpensNothing) {
    LoopbackHttpServer server(
        [](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, "body")); });
    control.RequestStop(false);
    EXPECT_FALSE(DownloadFeed(control, server.Url("/stopped")));
    EXPECT_EQ(control.BlockingCalls(), 0);
    EXPECT_EQ(server.Requests(), Lines{});
}

TEST_F(DownloadFeedTest, ABodyLongerThanTheBoundIsDroppedLikeAFailedRead) {
    LoopbackHttpServer server([](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Headers(200));
        while (exchange.Send(std::string(65536, 'x'))) {
        }
    });
    EXPECT_FALSE(DownloadFeed(control, server.Url("/endless-small"), 100000));
    EXPECT_EQ(debug.Lines(), Lines{"InternetReadFile failed\n"});
    EXPECT_FALSE(control.CurrentTransfer());
}
