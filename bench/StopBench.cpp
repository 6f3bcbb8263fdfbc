// How prompt the product's stops are, against the floor of any stop: joining an idle thread (set
// the event it waits on, wait for its end). The functional tests only check that a stop ends; the
// figures live here, as ratios to that floor in the same run, and beside the 100 ms the product
// promises. Rounds of every case in turn, so that a busy moment of the machine falls on one round
// of one case; the median of each case is its figure. Prints "name: value unit" lines.
#include "tests/support/LoopbackHttpServer.h"  // first: it brings the sockets before <windows.h>
#include "bench/Median.h"
#include "feeds/worker/DownloadFeed.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/worker/WorkerControl.h"
#include "platform/AutoResetEvent.h"
#include "platform/Thread.h"
#include "tests/support/ComApartment.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/WorkerControlStandIn.h"
#include "ticker/TavrinoGadget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT PassNotice = WM_APP + 7;
constexpr int Rounds = 21;
constexpr DWORD Arrival = 20000;

double Milliseconds(const std::function<void()>& stop) {
    const auto start = std::chrono::steady_clock::now();
    stop();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Feeds for the reader: "one" gives a message at once; "stall" blocks in a call that no stop can
// end (as a WinINet call under Wine does), until the bench releases it.
class BenchFeeds final : public FeedOperations {
public:
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery&) override {
        FeedAnswer answer;
        if (url == u"stall") {
            control.Blocking([&] {
                insideCall.Set();
                releaseStall.Wait(Arrival);
            });
        } else {
            answer.body = FeedBody("l|one", 5);
        }
        return answer;
    }
    FeedReading Read(WorkerControl&, IXMLDOMDocument*, FeedBody, const std::u16string&,
                     std::vector<FeedMessage>& messages) override {
        messages.push_back({SharedText(u"l"), SharedText(u"one")});
        return {};
    }

    AutoResetEvent releaseStall, insideCall;
};

struct Case {
    const char* name;
    // Sets the case up, then returns the time of its stop in milliseconds (negative: it failed).
    std::function<double()> run;
    std::vector<double> times;
};

double IdleJoin() {
    AutoResetEvent wake, waiting;
    Thread thread;
    if (!thread.Start([&] {
            waiting.Set();
            wake.Wait(INFINITE);
        }))
        return -1;
    waiting.Wait(Arrival);
    return Milliseconds([&] {
        wake.Set();
        thread.Join();
    });
}

// A reader that has stored its first pass and waits for the next one, half an hour away.
std::unique_ptr<FeedReader> WaitingReader(NoticeWindow& window, const std::shared_ptr<BenchFeeds>& feeds) {
    auto reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, feeds);
    const int before = window.Count(PassNotice);
    if (!reader->Restart(u"one") || !window.PumpUntil([&] { return window.Count(PassNotice) > before; }, Arrival))
        return nullptr;
    return reader;
}

double ReaderDestroyedWhileWaiting(NoticeWindow& window, const std::shared_ptr<BenchFeeds>& feeds) {
    auto reader = WaitingReader(window, feeds);
    if (!reader) return -1;
    return Milliseconds([&] { reader.reset(); });
}

double ReaderRestartedWhileWaiting(NoticeWindow& window, const std::shared_ptr<BenchFeeds>& feeds) {
    auto reader = WaitingReader(window, feeds);
    if (!reader) return -1;
    return Milliseconds([&] { reader->Restart(u"one"); });
}

// The worker is let go, not waited for: it ends by itself once the call returns.
double ReaderDestroyedInAStuckCall(NoticeWindow& window, const std::shared_ptr<BenchFeeds>& feeds) {
    auto reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, feeds);
    if (!reader->Restart(u"stall") || !feeds->insideCall.Wait(Arrival)) return -1;
    const double time = Milliseconds([&] { reader.reset(); });
    feeds->releaseStall.Set();
    return time;
}

// A stop during a transfer whose server holds the request: the transfer is given up, from the
// stop to the download's return. Each round asks for an address of its own, as the next transfer
// of an address given up waits for the first.
double TransferGivenUp(LoopbackHttpServer& server, AutoResetEvent& requested, int round) {
    WorkerControlStandIn control;
    std::chrono::steady_clock::time_point stopped;
    Thread stopper;
    if (!stopper.Start([&] {
            requested.Wait(Arrival);
            stopped = std::chrono::steady_clock::now();
            control.RequestStop();
        }))
        return -1;
    const FeedAnswer answer = DownloadFeed(control, server.Url("/held?" + std::to_string(round)));
    const auto end = std::chrono::steady_clock::now();
    stopper.Join();
    if (answer.body) return -1;
    return std::chrono::duration<double, std::milli>(end - stopped).count();
}

// The control going away while message changes within one delay left wait threads running.
double ControlReleasedWithWaits(int waits) {
    ComPtr<ITavrinoGadget> gadget;
    if (TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid()) != S_OK) return -1;
    auto* control = static_cast<TavrinoGadget*>(gadget.Get());
    gadget->put_DelayBetweenFeeds(3600);
    for (int i = 0; i < waits; ++i) control->StartWaitBetweenMessages();
    return Milliseconds([&] { gadget.Reset(); });
}

}  // namespace

int main() {
    ComApartment apartment;
    NoticeWindow window;
    auto feeds = std::make_shared<BenchFeeds>();
    AutoResetEvent requested;
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        requested.Set();
        while (exchange.Pause(20)) {
        }
    });
    int transfers = 0;
    std::vector<Case> cases = {
        {"idle-join", IdleJoin, {}},
        {"reader-destroyed-while-waiting", [&] { return ReaderDestroyedWhileWaiting(window, feeds); }, {}},
        {"reader-restarted-while-waiting", [&] { return ReaderRestartedWhileWaiting(window, feeds); }, {}},
        {"reader-destroyed-in-a-stuck-call", [&] { return ReaderDestroyedInAStuckCall(window, feeds); }, {}},
        {"control-released-with-4-waits", [] { return ControlReleasedWithWaits(4); }, {}},
        {"transfer-given-up", [&] { return TransferGivenUp(server, requested, transfers++); }, {}},
    };
    for (int round = 0; round < Rounds; ++round) {
        for (Case& c : cases) {
            const double time = c.run();
            if (time < 0) {
                std::fprintf(stderr, "bench-stops: %s could not be set up\n", c.name);
                return 1;
            }
            c.times.push_back(time);
            window.PumpPending();
        }
    }
    const double floor = std::max(Median(cases[0].times), 1e-3);
    double slowest = 0;
    for (const Case& c : cases) {
        const double median = Median(c.times);
        std::printf("stop-%s: %.3f ms\n", c.name, median);
        std::printf("stop-%s-greatest: %.3f ms\n", c.name, *std::max_element(c.times.begin(), c.times.end()));
        if (&c == &cases[0]) continue;
        std::printf("stop-%s-vs-idle-join: %.3f x\n", c.name, median / floor);
        slowest = std::max(slowest, median);
    }
    std::printf("stops-within-100-ms: %d met\n", slowest <= 100 ? 1 : 0);
    return 0;
}
