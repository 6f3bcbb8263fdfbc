// The ticker's drawing: what one frame costs at three strip widths, against
// a frame that makes its contexts and image anew each time (measured in the
// same run), and how much of a core the user-interface thread and the process
// use while the control scrolls at the fastest speed in a 1000-pixel strip.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include "resources/ResourceIds.h"
#include "tests/support/TestContainer.h"
#include "ticker/TavrinoGadget.h"
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>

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

HWND StripWindow(int width) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TickerBenchStrip";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, L"TickerBenchStrip", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, 16, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

void FrameCosts() {
    for (int width : {80, 1000, 5000}) {
        ComPtr<ITavrinoGadget> gadget;
        TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid());
        auto* control = static_cast<TavrinoGadget*>(gadget.Get());
        HWND window = StripWindow(width);
        const WindowDc dc(window);
        const RECT bounds{0, 0, width, 16};
        // Every frame timed draws the whole strip and the text: the text stands
        // where it has come to, paused (a paused frame is drawn in full).
        while (control->ScrollOffset() < std::min(width, 60)) control->OnDraw(dc.Get(), bounds);
        ComPtr<IContextMenu> menu;
        gadget.As(IID_IContextMenu, menu);
        CMINVOKECOMMANDINFO pause{};
        pause.cbSize = sizeof(pause);
        menu->InvokeCommand(&pause);
        const double kept = Cost([&] { control->OnDraw(dc.Get(), bounds); });
        LOGFONTW logical{};
        logical.lfHeight = -11;
        logical.lfWeight = FW_NORMAL;
        wcscpy_s(logical.lfFaceName, L"Tahoma");
        const FontHandle font(CreateFontIndirectW(&logical));
        FreshFrame fresh(font.Get());
        const int offset = std::min(width, 60);
        const double anew = Cost([&] { fresh.Draw(dc.Get(), width, L"Connecting...", offset); });
        const std::string name = "ticker-frame-" + std::to_string(width);
        Print(name.c_str(), kept, "us");
        Print((name + "-made-anew").c_str(), anew, "us");
        Print((name + "-ratio-to-made-anew").c_str(), kept / anew, "x");
        DestroyWindow(window);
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

void ScrollingShare() {
    // A feed with one long message, so that every frame draws text.
    const std::string feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>b</title><item><link>http://127.0.0.1/</link>"
        "<description>" + std::string(40, 'x') + " the news of the day, scrolling across the strip " + std::string(40, 'y') +
        "</description></item></channel></rss>";
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, feed));
    });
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
    const int32_t startOffset = control->ScrollOffset();
    const double wallStart = Now(), threadStart = ThreadSeconds(), processStart = ProcessSeconds();
    container.PumpUntil([] { return false; }, 5000);
    const double wall = (Now() - wallStart) / 1e6;
    const double thread = ThreadSeconds() - threadStart, process = ProcessSeconds() - processStart;
    Print("ticker-scroll-frames-per-second", (control->ScrollOffset() - startOffset) / wall, "frames");
    Print("ticker-scroll-ui-thread-cpu", 100.0 * thread / wall, "%");
    Print("ticker-scroll-process-cpu", 100.0 * process / wall, "%");
    container.Unsite();
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FrameCosts();
    ScrollingShare();
    CoUninitialize();
    return 0;
}
