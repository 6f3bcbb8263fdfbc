// The control in a container we did not write: Wine's ATL host window
// (AtlAxWin from atl.dll), created with the control's programmatic
// identifier in a real top-level window on the test display.
//
// The calls that container makes, as measured: QueryInterface for
// IOleObject and IPersistStreamInit; InitNew (before SetClientSite, although
// the control's status flags ask for the site first); SetClientSite;
// SetHostNames; SetExtent with its window's size in pixels (as if they were
// 0.01 mm); DoVerb(OLEIVERB_INPLACEACTIVATE). Its site offers windowless
// activation and accepts OnInPlaceActivateEx(ACTIVATE_WINDOWLESS), but
// answers InvalidateRect with E_NOTIMPL, so the control activates again with
// a window of its own. Then SetExtent and SetObjectRects on each resize;
// Close(OLECLOSE_NOSAVE) and SetClientSite(NULL) when its window goes. It
// never asks for IQuickActivate, IOleControl, IViewObject or IDataObject.
// The server brings winsock2.h, which must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "resources/TavrinoLib.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/MessagePump.h"
#include "tests/support/PixelCapture.h"
#include "tests/support/ServerModule.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <ocidl.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using AxWinInit = BOOL(WINAPI*)();
using AxGetControl = HRESULT(WINAPI*)(HWND, IUnknown**);

// Tavrino.dll registered in this prefix for the test's life (the sidebar part fails: no sidebar here).
class RegisteredServer {
public:
    RegisteredServer() { server_.Register(); }
    ~RegisteredServer() { server_.Unregister(); }
    bool Loaded() const { return server_.Loaded(); }

private:
    ServerModule server_{L"Tavrino.dll"};
};

const std::string StoryText = "Tavrino scrolls the news of any feed across a strip sixteen pixels high";

std::string Feed(const std::string& link) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title><item><link>" + link +
           "</link><description>" + StoryText + "</description></item></channel></rss>";
}

// Where the text lies in a strip, and whether every pixel has its row's
// colour, the text colour or, where the display smooths the font, a mix of
// the two.
struct StripReading {
    bool rowsExact = true;
    int textPixels = 0;         // exactly the text colour
    int first = -1, last = -1;  // columns of the leftmost and rightmost text or mixed pixel
};

StripReading Read(const PixelCapture& strip) {
    StripReading reading;
    for (int y = 0; y < 16 && y < strip.Height(); ++y) {
        for (int x = 0; x < strip.Width(); ++x) {
            const uint32_t pixel = strip.At(x, y);
            if (pixel == StripRowColours[y]) continue;
            if (pixel == TextPixel) {
                ++reading.textPixels;
            } else if (!IsMixOf(pixel, StripRowColours[y], TextPixel)) {
                reading.rowsExact = false;
                continue;
            }
            if (reading.first < 0 || x < reading.first) reading.first = x;
            reading.last = std::max(reading.last, x);
        }
    }
    return reading;
}

constexpr int Width = 600;

// Wine's ATL host window in a frame of ours, with the control it made from
// the programmatic identifier, fed by a loopback server.
class AtlHostStrip {
public:
    explicit AtlHostStrip(std::string feed = Feed("http://127.0.0.1/story"))
        : feeds_([feed](LoopbackHttpServer::Exchange& exchange) { exchange.Send(LoopbackHttpServer::Response(200, feed)); }) {}
    ~AtlHostStrip() {
        if (frame_ != nullptr) DestroyWindow(frame_);
    }

    // Makes the windows and the control; a failure is reported and false returned.
    testing::AssertionResult Open() {
        if (!server_.Loaded()) return testing::AssertionFailure() << "Tavrino.dll did not load";
        HMODULE atl = LoadLibraryW(L"atl.dll");
        if (atl == nullptr) return testing::AssertionFailure() << "no atl.dll";
        auto init = reinterpret_cast<AxWinInit>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        auto getControl = reinterpret_cast<AxGetControl>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
        if (init == nullptr || getControl == nullptr) return testing::AssertionFailure() << "no AtlAxWinInit";
        init();  // false when an earlier test registered the host's class already
        WNDCLASSW frameClass{};
        frameClass.lpfnWndProc = DefWindowProcW;
        frameClass.hInstance = GetModuleHandleW(nullptr);
        frameClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        frameClass.lpszClassName = L"AtlHostTestFrame";
        RegisterClassW(&frameClass);
        frame_ = CreateWindowExW(0, L"AtlHostTestFrame", L"Tavrino", WS_POPUP | WS_VISIBLE, 0, 0, Width, 16, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        if (frame_ == nullptr) return testing::AssertionFailure() << "no frame window";
        host_ = CreateWindowExW(0, L"AtlAxWin", L"Tavrino.TavrinoGadget", WS_CHILD | WS_VISIBLE, 0, 0, Width, 16, frame_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        if (host_ == nullptr) return testing::AssertionFailure() << "no AtlAxWin window";
        // The host window is made even when the control fails; the control itself tells.
        if (getControl(host_, control_.Put()) != S_OK) return testing::AssertionFailure() << "no control in the host";
        if (control_.As(__uuidof(ITavrinoGadget), gadget_) != S_OK) return testing::AssertionFailure() << "no ITavrinoGadget";
        return testing::AssertionSuccess();
    }
    // Subscribes the control to the server's feed at the fastest speed.
    void Subscribe() {
        gadget_->put_SpeechSpeed(10);
        const std::u16string url = feeds_.Url("/feed");
        const Bstr list(std::wstring(url.begin(), url.end()) + L" URL ");
        gadget_->put_FeedURLs(list.Get());
    }
    // Lets go of the control and the windows; the control's window goes with them.
    void Close() {
        gadget_.Reset();
        control_.Reset();
        DestroyWindow(frame_);
        frame_ = nullptr;
        PumpMessagesUntil([] { return true; }, 0);
    }

    HWND Frame() const { return frame_; }
    HWND Host() const { return host_; }
    const ComPtr<IUnknown>& Control() const { return control_; }
    ITavrinoGadget* Gadget() const { return gadget_.Get(); }
    size_t Requests() { return feeds_.Requests().size(); }

private:
    RegisteredServer server_;
    LoopbackHttpServer feeds_;
    HWND frame_ = nullptr;
    HWND host_ = nullptr;
    ComPtr<IUnknown> control_;
    ComPtr<ITavrinoGadget> gadget_;
};

// Frames go by until the whole message has entered the strip.
bool WaitUntilEntered(HWND frame, PixelCapture& strip, StripReading& reading, std::string& seen) {
    const int textWidth = TickerTextWidth(std::wstring(StoryText.begin(), StoryText.end()));
    int captures = 0, leftmost = Width, rightmost = -1;
    const bool entered = PumpMessagesUntil(
        [&] {
            strip = PixelCapture::OfWindow(frame);
            reading = Read(strip);
            ++captures;
            if (reading.first >= 0) leftmost = std::min(leftmost, reading.first), rightmost = std::max(rightmost, reading.first);
            return reading.first >= 0 && reading.first < Width - textWidth - 20 && reading.last - reading.first > textWidth / 2;
        },
        TimeBudget::Arrival());
    seen = "text at " + std::to_string(reading.first) + ".." + std::to_string(reading.last) + " of " +
           std::to_string(textWidth) + "; in " + std::to_string(captures) + " captures it began between " +
           std::to_string(leftmost) + " and " + std::to_string(rightmost);
    return entered;
}

TEST(AtlHost, ActivatesTheControlWhichScrollsItsStripThere) {
    ASSERT_EQ(OleInitialize(nullptr), S_OK);
    {
        AtlHostStrip atlHost;
        ASSERT_TRUE(atlHost.Open());
        HWND frame = atlHost.Frame();
        HWND host = atlHost.Host();
        ComPtr<IUnknown> control = atlHost.Control();

        // What the container's calls left behind: the settings initialised
        // (InitNew), a client site, its size as the extent, and activation
        // in place with a window of the control's own.
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(control.As(IID_IPersistStreamInit, persist), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        ComPtr<IOleObject> object;
        ASSERT_EQ(control.As(IID_IOleObject, object), S_OK);
        ComPtr<IOleClientSite> site;
        EXPECT_EQ(object->GetClientSite(site.Put()), S_OK);
        EXPECT_TRUE(site);
        SIZEL extent{};
        EXPECT_EQ(object->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
        EXPECT_EQ(extent.cy, 16);
        ComPtr<IOleInPlaceObject> inPlace;
        ASSERT_EQ(control.As(IID_IOleInPlaceObject, inPlace), S_OK);
        HWND own = nullptr;
        EXPECT_EQ(inPlace->GetWindow(&own), S_OK);
        wchar_t className[64] = L"";
        GetClassNameW(own, className, 64);
        EXPECT_STREQ(className, L"TavrinoControlWindow");
        EXPECT_EQ(GetParent(own), host);

        // The fastest speed, and a feed whose message replaces the placeholder.
        atlHost.Subscribe();
        const int textWidth = TickerTextWidth(std::wstring(StoryText.begin(), StoryText.end()));
        ASSERT_GT(textWidth, 200);
        PixelCapture strip;
        StripReading reading;
        std::string seen;
        const bool entered = WaitUntilEntered(frame, strip, reading, seen);
        RECT ownRect{};
        GetWindowRect(own, &ownRect);
        EXPECT_TRUE(entered) << seen << "; the control's window at " << ownRect.left << "," << ownRect.top << " to "
                             << ownRect.right << "," << ownRect.bottom << "; the feed server saw " << atlHost.Requests()
                             << " requests";
        ASSERT_EQ(strip.Width(), Width);
        EXPECT_TRUE(reading.rowsExact);
        ASSERT_GE(reading.first, 0);
        EXPECT_GT(reading.textPixels, 0);
        // The text pixels lie within one text's width.
        EXPECT_LT(reading.last - reading.first, textWidth);
        if (const char* path = std::getenv("TAVRINO_SCREENSHOT")) strip.SaveBmp(std::wstring(path, path + strlen(path)));

        // It moves on: later frames have the text further left.
        const int before = reading.first;
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                reading = Read(PixelCapture::OfWindow(frame));
                return reading.first < before - 3;
            },
            TimeBudget::Arrival()))
            << "text at " << reading.first << ".." << reading.last << ", was at " << before;
        EXPECT_TRUE(reading.rowsExact);

        object.Reset();
        inPlace.Reset();
        persist.Reset();
        site.Reset();
        control.Reset();
        atlHost.Close();
        EXPECT_FALSE(IsWindow(own));
    }
    OleUninitialize();
}

// The pointer moved as the mouse moves it, to a point of the screen.
void MovePointer(int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof(input));
}

// Off in a new control; on, the text stands still while the pointer rests
// on the strip and moves on from there once it has left.
TEST(AtlHost, TheTextStandsStillUnderThePointerWhenTheOptionIsOn) {
    // The first suite's apartment may still be there.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        AtlHostStrip atlHost;
        ASSERT_TRUE(atlHost.Open());
        ComPtr<ITavrinoGadget2> options;
        ASSERT_EQ(atlHost.Control().As(__uuidof(ITavrinoGadget2), options), S_OK);
        VARIANT_BOOL on = VARIANT_TRUE;
        ASSERT_EQ(options->get_PauseWhilePointing(&on), S_OK);
        EXPECT_EQ(on, VARIANT_FALSE);
        ASSERT_EQ(options->put_PauseWhilePointing(VARIANT_TRUE), S_OK);
        MovePointer(Width / 2, 100);
        atlHost.Subscribe();
        PixelCapture strip;
        StripReading reading;
        std::string seen;
        ASSERT_TRUE(WaitUntilEntered(atlHost.Frame(), strip, reading, seen)) << seen;

        const auto first = [&] { return Read(PixelCapture::OfWindow(atlHost.Frame())).first; };
        MovePointer(Width / 2, 8);
        int held = -1;
        EXPECT_TRUE(PumpMessagesUntil(
            [&] {
                held = first();
                PumpMessagesUntil([] { return false; }, TimeBudget::Quiet());
                return held >= 0 && first() == held;
            },
            TimeBudget::Arrival()))
            << "the text did not stand still under the pointer";
        PumpMessagesUntil([] { return false; }, 5 * TimeBudget::Quiet());
        EXPECT_EQ(first(), held);

        MovePointer(Width / 2, 100);
        EXPECT_TRUE(PumpMessagesUntil([&] { return first() < held - 3; }, TimeBudget::Arrival()))
            << "text at " << first() << ", held at " << held;
        options.Reset();
        atlHost.Close();
    }
    OleUninitialize();
}

// A container that keeps its controls' settings and saves only dirty ones:
// the control loaded from a stream in Wine's host is clean; a put that
// changes a setting makes it dirty; the save-if-dirty close and the save
// that follows it carry the change into the stream a second host loads.
TEST(AtlHost, AChangeAfterALoadSurvivesASaveIfDirtyCloseAndAReload) {
    using AxCreateControl = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        RegisteredServer server;
        ASSERT_TRUE(server.Loaded());
        HMODULE atl = LoadLibraryW(L"atl.dll");
        ASSERT_NE(atl, nullptr);
        auto init = reinterpret_cast<AxWinInit>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
        auto getControl = reinterpret_cast<AxGetControl>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxGetControl")));
        auto create = reinterpret_cast<AxCreateControl>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControl")));
        ASSERT_TRUE(init != nullptr && getControl != nullptr && create != nullptr);
        init();  // false when an earlier test registered the host's class already
        HWND frame = CreateWindowExW(0, L"Static", L"Tavrino", WS_POPUP | WS_VISIBLE, 0, 0, 300, 16, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(frame, nullptr);

        // Sites the control from the stream in a new host window; the control, or null.
        const auto host = [&](IStream* stream, HWND& window) {
            window = CreateWindowExW(0, L"AtlAxWin", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 16, frame, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
            ComPtr<IUnknown> container, control;
            if (window != nullptr) {
                const LARGE_INTEGER start{};
                stream->Seek(start, STREAM_SEEK_SET, nullptr);
                EXPECT_EQ(create(L"Tavrino.TavrinoGadget", window, stream, container.Put()), S_OK);
                getControl(window, control.Put());
            }
            ComPtr<ITavrinoGadget> gadget;
            if (control) control.As(__uuidof(ITavrinoGadget), gadget);
            return gadget;
        };
        // The settings of a control whose list is one feed nobody serves, saved before.
        const std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/feed URL ";
        std::vector<unsigned char> bytes = {0x10, 0x07, 0, 0};
        const uint32_t length = static_cast<uint32_t>((url.size() + 1) * 2);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(length >> shift));
        for (char c : url) bytes.insert(bytes.end(), {static_cast<unsigned char>(c), 0});
        bytes.insert(bytes.end(), {0, 0, 0x40, 0x77, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        ComPtr<IStream> saved;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, saved.Put()), S_OK);
        ASSERT_EQ(saved->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);

        HWND first = nullptr;
        ComPtr<ITavrinoGadget> gadget = host(saved.Get(), first);
        ASSERT_TRUE(gadget);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(gadget.As(IID_IPersistStreamInit, persist), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        gadget->put_SpeechSpeed(0);  // the value it holds
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        gadget->put_SpeechSpeed(7);
        gadget->put_DelayBetweenFeeds(3);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        // The close a container makes when it keeps its controls' changes,
        // and the save it makes of a dirty one.
        ComPtr<IOleObject> object;
        ASSERT_EQ(gadget.As(IID_IOleObject, object), S_OK);
        EXPECT_EQ(object->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
        ComPtr<IStream> kept;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, kept.Put()), S_OK);
        if (persist->IsDirty() == S_OK) {
            EXPECT_EQ(persist->Save(kept.Get(), TRUE), S_OK);
        }
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        object.Reset();
        persist.Reset();
        gadget.Reset();
        DestroyWindow(first);

        HWND second = nullptr;
        ComPtr<ITavrinoGadget> reloaded = host(kept.Get(), second);
        ASSERT_TRUE(reloaded);
        INT speed = 0, delay = 0;
        reloaded->get_SpeechSpeed(&speed);
        reloaded->get_DelayBetweenFeeds(&delay);
        EXPECT_EQ(speed, 7);
        EXPECT_EQ(delay, 3);
        Bstr list;
        reloaded->get_FeedURLs(list.Put());
        EXPECT_EQ(std::wstring(list.View()), std::wstring(url.begin(), url.end()));
        ComPtr<IPersistStreamInit> reloadedPersist;
        ASSERT_EQ(reloaded.As(IID_IPersistStreamInit, reloadedPersist), S_OK);
        EXPECT_EQ(reloadedPersist->IsDirty(), S_FALSE);
        reloadedPersist.Reset();
        reloaded.Reset();
        DestroyWindow(frame);
        PumpMessagesUntil([] { return true; }, 0);
    }
    OleUninitialize();
}

// The continuous flow of headlines: one frame holds both headlines and the
// separator between them, each pixel where the whole line, drawn in one
// call, puts it.
TEST(AtlHost, TheContinuousFlowShowsTwoHeadlinesAndTheSeparatorOnOneFrame) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        AtlHostStrip atlHost("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>"
                             "<item><title>Alpha news</title><description>a long description</description>"
                             "<link>http://127.0.0.1/a</link></item>"
                             "<item><title>Bravo news</title><link>http://127.0.0.1/b</link></item></channel></rss>");
        ASSERT_TRUE(atlHost.Open());
        ComPtr<ITavrinoGadget2> options;
        ASSERT_EQ(atlHost.Control().As(__uuidof(ITavrinoGadget2), options), S_OK);
        ASSERT_EQ(options->put_Shows(1), S_OK);
        ASSERT_EQ(options->put_Continuous(VARIANT_TRUE), S_OK);
        atlHost.Subscribe();
        const std::vector<uint16_t> line = TickerTextColumns(L"Alpha news \u2022 Bravo news");
        const size_t inked = std::find_if(line.begin(), line.end(), [](uint16_t c) { return c != 0; }) - line.begin();
        size_t end = line.size();
        while (end > inked && line[end - 1] == 0) --end;
        ASSERT_LT(inked, end);
        const std::vector<uint16_t> expected(line.begin() + static_cast<ptrdiff_t>(inked), line.begin() + static_cast<ptrdiff_t>(end));
        std::string seen;
        const bool shown = PumpMessagesUntil(
            [&] {
                const std::vector<uint16_t> frame = TextColumns(PixelCapture::OfWindow(atlHost.Frame()));
                const auto first = std::find_if(frame.begin(), frame.end(), [](uint16_t c) { return c != 0; });
                if (first == frame.end()) return false;
                const size_t at = static_cast<size_t>(first - frame.begin());
                seen = "text from column " + std::to_string(at);
                if (at + expected.size() > frame.size()) return false;
                // Nothing but the line on the strip, and all of it.
                return std::equal(expected.begin(), expected.end(), frame.begin() + static_cast<ptrdiff_t>(at)) &&
                       std::all_of(frame.begin() + static_cast<ptrdiff_t>(at + expected.size()), frame.end(),
                                   [](uint16_t c) { return c == 0; });
            },
            TimeBudget::Arrival());
        EXPECT_TRUE(shown) << seen;
        options.Reset();
        atlHost.Close();
    }
    OleUninitialize();
}

}  // namespace
