// The ticker's drawing against the floor that the platform allows, a
// minimal scroller of the same size and period (FloorScroller), measured in
// the same run in interleaved rounds: what one frame costs at three strip
// widths against the floor's one copy (and against a frame that makes its
// contexts and image anew), and how much of a core the user-interface
// thread uses while the control scrolls at the fastest speed in a
// 1000-pixel strip, against the floor's two paths. Ratios are given as the
// least, the median and the greatest over the rounds.
#include "tests/support/LoopbackHttpServer.h"
#include "bench/FloorScroller.h"
#include "kit/Bstr.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include "resources/ResourceIds.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestContainer.h"
#include "ticker/TavrinoGadget.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1e6 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Print(const char* name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

constexpr int Rounds = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The least, median and greatest of the rounds' values.
void PrintSpread(const std::string& name, const std::vector<double>& values, const char* unit) {
    Print((name + "-min").c_str(), *std::min_element(values.begin(), values.end()), unit);
    Print((name + "-median").c_str(), Median(values), unit);
    Print((name + "-max").c_str(), *std::max_element(values.begin(), values.end()), unit);
}

// Microseconds a call takes: the best average of several batches.
template <class Call>
double Cost(Call&& call) {
    double best = 1e30;
    for (int batch = 0; batch < 7; ++batch) {
        constexpr int Calls = 200;
        const double start = Now();
        for (int i = 0; i < Calls; ++i) call();
        best = std::min(best, (Now() - start) / Calls);
    }
    return best;
}

// A frame as made when nothing is kept: both contexts and the image anew,
// the same copies, measure and text; the peer of the kept frame.
class FreshFrame {
public:
    explicit FreshFrame(HFONT font)
        : font_(font), strip_(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STRIP))) {}

    void Draw(HDC target, int width, const wchar_t* text, int offset) {
        const MemoryDcHandle image(CreateCompatibleDC(target));
        const MemoryDcHandle strip(CreateCompatibleDC(target));
        const BitmapHandle bitmap(CreateCompatibleBitmap(target, width, 16));
        SetBkMode(image.Get(), TRANSPARENT);
        SetTextColor(image.Get(), RGB(255, 128, 0));
        const SelectedObject imageSelected(image.Get(), bitmap.Get());
        SelectedObject fontSelected(image.Get(), font_);
        {
            const SelectedObject stripSelected(strip.Get(), strip_.Get());
            StretchBlt(image.Get(), 0, 0, width, 16, strip.Get(), 0, 0, 3, 16, SRCCOPY);
        }
        const int length = static_cast<int>(wcslen(text));
        SIZE extent{};
        GetTextExtentPoint32W(image.Get(), text, length, &extent);
        TextOutW(image.Get(), width - offset, 0, text, length);
        fontSelected.Restore();
        BitBlt(target, 0, 0, width, 16, image.Get(), 0, 0, SRCCOPY);
    }

private:
    HFONT font_;
    BitmapHandle strip_;
};

void FrameCosts(HBITMAP stripBitmap, HFONT font) {
    const int widths[] = {80, 1000, 5000};
    std::vector<double> kept[3], floor[3], ratios[3];
    for (int round = 0; round < Rounds; ++round) {
        for (int w = 0; w < 3; ++w) {
            const int width = widths[w];
            ComPtr<ITavrinoGadget> gadget;
            TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid());
            auto* control = static_cast<TavrinoGadget*>(gadget.Get());
            FloorScroller scroller(width, FloorScroller::Path::Blit, stripBitmap, font);
            const WindowDc dc(scroller.Window());
            const RECT bounds{0, 0, width, 16};
            // Every frame timed draws the whole strip and the text where it has come to.
            while (control->ScrollOffset() < std::min(width, 60)) control->Tick();
            const double frame = Cost([&] { control->OnDraw(dc.Get(), bounds); });
            const double blit = Cost([&] { scroller.Blit(dc.Get()); });
            kept[w].push_back(frame);
            floor[w].push_back(blit);
            ratios[w].push_back(frame / blit);
            if (round == 0) {
                FreshFrame fresh(font);
                const double anew = Cost([&] { fresh.Draw(dc.Get(), width, L"Connecting...", std::min(width, 60)); });
                const std::string name = "ticker-frame-" + std::to_string(width);
                Print((name + "-made-anew").c_str(), anew, "us");
                Print((name + "-ratio-to-made-anew").c_str(), frame / anew, "x");
            }
        }
    }
    for (int w = 0; w < 3; ++w) {
        const std::string width = std::to_string(widths[w]);
        Print(("ticker-frame-" + width).c_str(), Median(kept[w]), "us");
        Print(("floor-blit-" + width).c_str(), Median(floor[w]), "us");
        PrintSpread("ticker-frame-" + width + "-ratio-to-floor-blit", ratios[w], "x");
    }
}

double Seconds(const FILETIME& kernel, const FILETIME& user) {
    auto value = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return Seconds(kernel, user);
}

double ProcessSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel, user);
}

// The user-interface thread's share of a core while the pump runs for 5 s.
struct Share {
    double cpu;        // percent of a core
    double frameRate;  // frames a second
};

template <class Frames>
Share MeasureShare(const std::function<void(DWORD)>& pump, Frames&& frames) {
    const int startFrames = frames();
    const double wallStart = Now(), threadStart = ThreadSeconds();
    pump(5000);
    const double wall = (Now() - wallStart) / 1e6;
    return {100.0 * (ThreadSeconds() - threadStart) / wall, (frames() - startFrames) / wall};
}

Share TickerShare(LoopbackHttpServer& server, double& processCpu) {
    ComPtr<ITavrinoGadget> gadget;
    TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid());
    auto* control = static_cast<TavrinoGadget*>(gadget.Get());
    ComPtr<IPersistStreamInit> persist;
    gadget.As(IID_IPersistStreamInit, persist);
    persist->InitNew();
    const std::u16string url = server.Url("/feed") + u" URL ";
    const Bstr list(std::wstring(url.begin(), url.end()));
    gadget->put_FeedURLs(list.Get());
    gadget->put_SpeechSpeed(10);
    TestContainer container(TestContainer::Mode::Windowed, {0, 0, 1000, 16});
    container.Site(gadget.Get());
    // Until the feed's message scrolls.
    container.PumpUntil([&] { return control->CurrentMessage().Link.Size() > 0; }, 10000);
    int frames = 0;
    container.PumpUntil([&] { return ++frames > 20; }, 500);
    // The offset counts the ticks' frames; the message is long enough not to leave within the time.
    const double processStart = ProcessSeconds(), wallStart = Now();
    const Share share = MeasureShare([&](DWORD time) { container.PumpUntil([] { return false; }, time); },
                                     [&] { return static_cast<int>(control->ScrollOffset()); });
    processCpu = 100.0 * (ProcessSeconds() - processStart) / ((Now() - wallStart) / 1e6);
    container.Unsite();
    return share;
}

Share FloorShare(FloorScroller::Path path, HBITMAP stripBitmap, HFONT font) {
    FloorScroller scroller(1000, path, stripBitmap, font);
    scroller.Start();
    const Share share = MeasureShare([&](DWORD time) { PumpMessagesUntil([] { return false; }, time); },
                                     [&] { return scroller.Frames(); });
    scroller.Stop();
    return share;
}

void ScrollingShares(HBITMAP stripBitmap, HFONT font) {
    // A feed with one message longer than the strip's way in 5 s, so that every frame draws text.
    std::string story;
    while (story.size() < 900) story += " the news of the day, scrolling across the strip";
    const std::string feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>b</title><item><link>http://127.0.0.1/</link>"
        "<description>" + story + "</description></item></channel></rss>";
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, feed));
    });
    std::vector<double> ticker, paint, blit, toPaint, toBlit, process, tickerRate, paintRate;
    for (int round = 0; round < Rounds; ++round) {
        double processCpu = 0;
        const Share t = TickerShare(server, processCpu);
        const Share p = FloorShare(FloorScroller::Path::Paint, stripBitmap, font);
        const Share b = FloorShare(FloorScroller::Path::Blit, stripBitmap, font);
        ticker.push_back(t.cpu);
        paint.push_back(p.cpu);
        blit.push_back(b.cpu);
        process.push_back(processCpu);
        tickerRate.push_back(t.frameRate);
        paintRate.push_back(p.frameRate);
        toPaint.push_back(t.cpu / std::max(p.cpu, 0.01));
        toBlit.push_back(t.cpu / std::max(b.cpu, 0.01));
    }
    Print("ticker-scroll-frames-per-second", Median(tickerRate), "frames");
    Print("floor-paint-frames-per-second", Median(paintRate), "frames");
    Print("ticker-scroll-ui-thread-cpu", Median(ticker), "%");
    Print("ticker-scroll-process-cpu", Median(process), "%");
    Print("floor-paint-ui-thread-cpu", Median(paint), "%");
    Print("floor-blit-ui-thread-cpu", Median(blit), "%");
    PrintSpread("ticker-scroll-ui-thread-cpu-ratio-to-floor-paint", toPaint, "x");
    PrintSpread("ticker-scroll-ui-thread-cpu-ratio-to-floor-blit", toBlit, "x");
}

// A message of a million characters: what taking it costs, and the longest
// frame while it moves 60,000 pixels on (the frames that draw its next
// image), each against the shortest tick period, 10 ms.
void LongMessage(HBITMAP stripBitmap, HFONT font) {
    std::u16string text;
    while (text.size() < 1000000) text += u"Tavrino scrolls the news of any feed across a strip sixteen pixels high. ";
    text.resize(1000000);
    const SharedText shared(text);
    TickerCanvas canvas;
    canvas.Create(GetModuleHandleW(nullptr));
    FloorScroller scroller(1000, FloorScroller::Path::Blit, stripBitmap, font);
    const WindowDc dc(scroller.Window());
    const RECT strip{0, 0, 1000, 16};
    TickerState state;
    state.ShowMessage({SharedText(u""), shared});
    canvas.DrawTickerFrame(dc.Get(), strip, state);
    const double start = Now();
    canvas.TakeText(shared);
    const double take = Now() - start;
    double longest = 0;
    for (int tick = 0; tick < 60000; ++tick) {
        state.Tick(INT32_MAX, 0);
        const double before = Now();
        canvas.DrawTickerFrame(dc.Get(), strip, state);
        longest = std::max(longest, Now() - before);
    }
    Print("ticker-take-1000000-characters", take, "us");
    Print("ticker-take-1000000-characters-ratio-to-tick", take / 10000, "x");
    Print("ticker-longest-frame-1000000-characters", longest, "us");
    Print("ticker-longest-frame-1000000-characters-ratio-to-tick", longest / 10000, "x");
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        const BitmapHandle stripBitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STRIP)));
        const FontHandle font(TickerCanvas::MakeTickerFont());
        FrameCosts(stripBitmap.Get(), font.Get());
        LongMessage(stripBitmap.Get(), font.Get());
        ScrollingShares(stripBitmap.Get(), font.Get());
    }
    CoUninitialize();
    return 0;
}
