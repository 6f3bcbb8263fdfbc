// The ticker's drawing against the floor that the platform allows, a
// minimal scroller of the same size and period (FloorScroller), measured in
// the same run in interleaved rounds: what one frame costs at three strip
// widths against the floor's one copy (and against a frame that makes its
// contexts and image anew), and how much of a core the user-interface
// thread uses while the control scrolls at the fastest speed in a
// 1000-pixel strip, at 96 and 192 DPI, against the floor's three paths, on
// the finest thread clock the system has (ThreadClock). Ratios are given as
// the least, the median and the greatest over the rounds.
#include "tests/support/LoopbackHttpServer.h"
#include "bench/FloorScroller.h"
#include "bench/FloorThread.h"
#include "bench/HostLoop.h"
#include "bench/Median.h"
#include "bench/ThreadClock.h"
#include "platform/DisplayDpi.h"
#include "platform/UniqueHandle.h"
#include "tests/support/ScreenDpiSetting.h"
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
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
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
// Rounds of the shares of a core: each measures a control and the floor
// beside it over WindowsPerControl stretches of MeasuredMilliseconds, then
// the other floors in turn.
constexpr int ShareRounds = 7;
constexpr int WindowsPerControl = 4;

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
            FloorScroller scroller(width, StripHeight, FloorScroller::Path::Blit, stripBitmap, font);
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

// The user-interface thread's processor time while the pump runs, against the wall's.
struct Share {
    double cpu;        // the thread clock's units a second (a share of a core when it counts seconds)
    double frameRate;  // frames a second
};

// What is measured is the steady scroll: a second after the strip has
// started (the control has taken its message and drawn its image) and as
// long again and half as much.
constexpr DWORD SettleMilliseconds = 1000;
constexpr DWORD MeasuredMilliseconds = 1500;

// The host's loop for a time.
void RunHostLoopFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    RunHostLoop([&] { return GetTickCount64() >= end; });
}

template <class Frames>
Share MeasureShare(const ThreadClock& clock, const std::function<void(DWORD)>& pump, Frames&& frames) {
    const int startFrames = frames();
    const double wallStart = Now(), threadStart = clock.Read();
    pump(MeasuredMilliseconds);
    const double wall = (Now() - wallStart) / 1e6;
    return {(clock.Read() - threadStart) / wall, (frames() - startFrames) / wall};
}

// The control's share and, over the same stretch of time, that of the
// floor that keeps its context, scrolling beside it on a thread of its own.
struct SideBySide {
    Share ticker, floor;
};

// WindowsPerControl stretches, one after another, of one control's scroll.
std::vector<SideBySide> TickerShares(const ThreadClock& clock, LoopbackHttpServer& server, int height,
                                     HBITMAP stripBitmap, HFONT font) {
    FloorThread floor(1000, height, FloorScroller::Path::KeptDc, stripBitmap, font, height / StripHeight);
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
    TestContainer container(TestContainer::Mode::Windowed, {0, 0, 1000, height});
    container.Site(gadget.Get());
    // Until the feed's message scrolls.
    container.PumpUntil([&] { return control->CurrentMessage().Link.Size() > 0; }, 10000);
    RunHostLoopFor(SettleMilliseconds);
    // The offset counts the ticks' steps; the message is long enough not to leave within the time.
    const int step = std::max(1, DisplayDpi::Scale(1, DisplayDpi::OfWindow(container.Window())));
    std::vector<SideBySide> shares;
    for (int window = 0; window < WindowsPerControl; ++window) {
        const FloorThread::Reading floorStart = floor.Read();
        const double floorWallStart = Now();
        const Share ticker =
            MeasureShare(clock, RunHostLoopFor, [&] { return static_cast<int>(control->ScrollOffset()) / step; });
        const FloorThread::Reading floorEnd = floor.Read();
        const double floorWall = (Now() - floorWallStart) / 1e6;
        shares.push_back({ticker, {(floorEnd.cpu - floorStart.cpu) / floorWall,
                                   (floorEnd.frames - floorStart.frames) / floorWall}});
    }
    container.Unsite();
    return shares;
}

Share FloorShare(const ThreadClock& clock, FloorScroller::Path path, HBITMAP stripBitmap, HFONT font, int height) {
    FloorScroller scroller(1000, height, path, stripBitmap, font, height / StripHeight);
    scroller.Start();
    RunHostLoopFor(SettleMilliseconds);
    const Share share = MeasureShare(clock, RunHostLoopFor, [&] { return scroller.Frames(); });
    scroller.Stop();
    return share;
}

// Runs a measurement on a new thread, an apartment of its own, as a host's
// user-interface thread; the floor beside it runs on another such thread.
// The program's first thread costs Wine more for the same work (measured:
// the same floor on it and on a second thread, side by side, 1.07 times at
// the median), so neither side is measured there.
template <class Measure>
auto OnThreadOfItsOwn(Measure&& measure) {
    decltype(measure()) result{};
    std::thread thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        result = measure();
        CoUninitialize();
    });
    thread.join();
    return result;
}

// How much of a core the user-interface thread uses while the control
// scrolls at the fastest speed in a 1000-pixel strip, beside the floors
// that copy the same frame as often: into a context kept while they run
// (on a thread of its own, at the same time as the control), and, in turn
// with the control, into one got for each tick and through WM_PAINT; each
// thread runs a host's GetMessage loop. Run in a process of its own for
// each DPI, which the platform fixes when a program starts.
int ScrollingShares(int dpi) {
    DisplayDpi::BecomePerMonitorAware();
    const int screenDpi = [] {
        const WindowDc screen(nullptr);
        return GetDeviceCaps(screen.Get(), LOGPIXELSY);
    }();
    if (screenDpi != dpi) {
        std::fprintf(stderr, "bench-ticker: the screen is at %d DPI, not %d\n", screenDpi, dpi);
        return 1;
    }
    const ThreadClock clock;
    const std::string at = "-" + std::to_string(dpi) + "dpi";
    const int height = DisplayDpi::Scale(StripHeight, dpi);
    const BitmapHandle stripBitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STRIP)));
    const FontHandle font(TickerCanvas::MakeTickerFont(dpi));
    // A feed with one message longer than the strip's way in the time, so that every frame draws text.
    std::string story;
    while (story.size() < 900) story += " the news of the day, scrolling across the strip";
    const std::string feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>b</title><item><link>http://127.0.0.1/</link>"
        "<description>" + story + "</description></item></channel></rss>";
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, feed));
    });
    std::vector<double> ticker, kept, blit, paint, toKept, toBlit, toPaint, tickerRate, keptRate;
    // Per frame, as the ticker and the floor need not draw exactly as many.
    const auto perFrame = [](const Share& share) { return share.cpu / std::max(share.frameRate, 1.0); };
    for (int round = 0; round < ShareRounds; ++round) {
        double tickerFrame = 0;
        const auto shares = OnThreadOfItsOwn([&] { return TickerShares(clock, server, height, stripBitmap.Get(), font.Get()); });
        for (const SideBySide& side : shares) {
            ticker.push_back(side.ticker.cpu);
            kept.push_back(side.floor.cpu);
            tickerRate.push_back(side.ticker.frameRate);
            keptRate.push_back(side.floor.frameRate);
            toKept.push_back(perFrame(side.ticker) / perFrame(side.floor));
            tickerFrame += perFrame(side.ticker) / WindowsPerControl;
        }
        const Share b = OnThreadOfItsOwn(
            [&] { return FloorShare(clock, FloorScroller::Path::Blit, stripBitmap.Get(), font.Get(), height); });
        const Share p = OnThreadOfItsOwn(
            [&] { return FloorShare(clock, FloorScroller::Path::Paint, stripBitmap.Get(), font.Get(), height); });
        blit.push_back(b.cpu);
        paint.push_back(p.cpu);
        toBlit.push_back(tickerFrame / perFrame(b));
        toPaint.push_back(tickerFrame / perFrame(p));
    }
    Print(("ui-thread-clock-step" + at).c_str(), clock.Step() * (clock.CountsSeconds() ? 1e6 : 1),
          clock.CountsSeconds() ? "us" : "cycles");
    Print(("ticker-scroll-frames-per-second" + at).c_str(), Median(tickerRate), "frames");
    Print(("floor-kept-dc-frames-per-second" + at).c_str(), Median(keptRate), "frames");
    if (clock.CountsSeconds()) {
        Print(("ticker-scroll-ui-thread-cpu" + at).c_str(), 100 * Median(ticker), "%");
        Print(("floor-kept-dc-ui-thread-cpu" + at).c_str(), 100 * Median(kept), "%");
        Print(("floor-blit-ui-thread-cpu" + at).c_str(), 100 * Median(blit), "%");
        Print(("floor-paint-ui-thread-cpu" + at).c_str(), 100 * Median(paint), "%");
    }
    PrintSpread("ticker-scroll-ui-thread-cpu-ratio-to-floor-kept-dc" + at, toKept, "x");
    PrintSpread("ticker-scroll-ui-thread-cpu-ratio-to-floor-blit" + at, toBlit, "x");
    PrintSpread("ticker-scroll-ui-thread-cpu-ratio-to-floor-paint" + at, toPaint, "x");
    return 0;
}

// The shares at each DPI, each in a process of its own started with the
// screen at that DPI; its lines go to this one's output.
bool SharesAt(int dpi) {
    const ScreenDpiSetting screen(dpi);
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(program) + L"\" --shares " + std::to_wstring(dpi);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return false;
    const UniqueHandle child(process.hProcess), thread(process.hThread);
    WaitForSingleObject(child.Get(), INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child.Get(), &code);
    return code == 0;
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
    FloorScroller scroller(1000, StripHeight, FloorScroller::Path::Blit, stripBitmap, font);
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

int main(int argc, char** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    if (argc == 3 && std::string(argv[1]) == "--shares") {
        result = ScrollingShares(std::atoi(argv[2]));
    } else {
        {
            const BitmapHandle stripBitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_STRIP)));
            const FontHandle font(TickerCanvas::MakeTickerFont());
            FrameCosts(stripBitmap.Get(), font.Get());
            LongMessage(stripBitmap.Get(), font.Get());
        }
        for (const int dpi : {96, 192})
            if (!SharesAt(dpi)) result = 1;
    }
    CoUninitialize();
    return result;
}
