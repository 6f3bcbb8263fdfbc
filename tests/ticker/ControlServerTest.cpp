// The control as Tavrino.dll serves it, registered in the tests' prefix:
// what it reads back from the registry, its property frame, and its
// lifetime in each way a container sites it.
#include "kit/ComPtr.h"
#include "kit/MessageWindow.h"
#include "resources/TavrinoLib.h"
#include "tests/support/ComApartment.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/ServerModule.h"
#include "tests/support/TestContainer.h"
#include "tests/support/TimeBudget.h"
#include "ticker/TickerNotices.h"
#include <gtest/gtest.h>
#include <ocidl.h>
#include <olectl.h>
#include <chrono>
#include <string>

namespace {

ServerModule& Tavrino() {
    static ServerModule server(L"Tavrino.dll");
    return server;
}

class ControlServer : public testing::Test {
protected:
    static void SetUpTestSuite() { Tavrino().Register(); }
    static void TearDownTestSuite() { Tavrino().Unregister(); }
    void SetUp() override { ASSERT_TRUE(Tavrino().Loaded()); }

    ComApartment apartment;
};

TEST_F(ControlServer, ReadsItsStatusAndNamesFromTheRegistry) {
    ComPtr<IUnknown> control = Tavrino().Create(__uuidof(TavrinoGadget));
    ComPtr<IOleObject> object;
    ASSERT_EQ(control.As(IID_IOleObject, object), S_OK);
    DWORD status = 0;
    ASSERT_EQ(object->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    EXPECT_EQ(status, 131473u);
    LPOLESTR name = nullptr;
    ASSERT_EQ(object->GetUserType(USERCLASSTYPE_FULL, &name), S_OK);
    EXPECT_STREQ(name, L"Tavrino Gadget");
    CoTaskMemFree(name);
    ComPtr<IEnumOLEVERB> verbs;
    // No verbs are registered.
    EXPECT_TRUE(FAILED(object->EnumVerbs(verbs.Put())));

    // Quick activation hands the same status back.
    ContainerOptions quick;
    quick.quickActivate = true;
    TestContainer container(TestContainer::Mode::Windowed, {0, 0, 300, 16}, quick);
    ASSERT_EQ(container.Site(control.Get()), S_OK);
    EXPECT_EQ(container.Calls().at(0), "QuickActivate misc 131473 view 3");
}

// The property frame the hooks below close, and its caption.
HWND frameWindow = nullptr;
std::wstring frameCaption;
bool framePageShown = false;

// Asks the frame to close, as a user would, as soon as it is activated.
LRESULT CALLBACK CloseFrame(int code, WPARAM wParam, LPARAM lParam) {
    const HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = L"";
    if (code == HCBT_ACTIVATE && frameWindow == nullptr && GetClassNameW(window, className, 16) &&
        wcscmp(className, L"#32770") == 0) {
        frameWindow = window;
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK FindUrlBox(HWND child, LPARAM) {
    if (GetDlgCtrlID(child) == 208) framePageShown = true;
    return !framePageShown;
}

// Reads the caption when the frame takes that request, once it is set up in full.
LRESULT CALLBACK ReadCaption(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message->hwnd == frameWindow && message->message == WM_COMMAND && frameCaption.empty()) {
        wchar_t text[128] = L"";
        GetWindowTextW(frameWindow, text, 128);
        frameCaption = text;
        // The options page's URL box, somewhere inside the frame's page.
        EnumChildWindows(frameWindow, FindUrlBox, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs a verb that opens a modal property frame, which the hooks close; the
// frame's caption, or empty when none showed.
std::wstring CaptionOfFrameOpenedBy(IOleObject* object, LONG verb, HWND parent, HRESULT& result) {
    frameWindow = nullptr;
    frameCaption.clear();
    framePageShown = false;
    const HHOOK activation = SetWindowsHookExW(WH_CBT, CloseFrame, nullptr, GetCurrentThreadId());
    const HHOOK messages = SetWindowsHookExW(WH_GETMESSAGE, ReadCaption, nullptr, GetCurrentThreadId());
    result = object->DoVerb(verb, nullptr, nullptr, 0, parent, nullptr);
    UnhookWindowsHookEx(messages);
    UnhookWindowsHookEx(activation);
    return frameCaption;
}

// The properties verb, and as with the kit's standard control the primary
// verb, open our property frame on the control's options page.
TEST_F(ControlServer, ThePropertiesVerbOpensTheFrameOnTheControlsPage) {
    ComPtr<IUnknown> control = Tavrino().Create(__uuidof(TavrinoGadget));
    ComPtr<IOleObject> object;
    ASSERT_EQ(control.As(IID_IOleObject, object), S_OK);
    TestContainer container(TestContainer::Mode::Windowed);
    ASSERT_EQ(container.Site(control.Get()), S_OK);
    for (LONG verb : {OLEIVERB_PROPERTIES, OLEIVERB_PRIMARY}) {
        SCOPED_TRACE(verb);
        HRESULT result = E_FAIL;
        EXPECT_EQ(CaptionOfFrameOpenedBy(object.Get(), verb, container.Window(), result), L"Tavrino Gadget Properties");
        EXPECT_EQ(result, S_OK);
        EXPECT_TRUE(framePageShown);
    }
}

struct Counts {
    DWORD handles, gdiObjects, windows, threads;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts Now() {
    return {ProcessHandleCount(), ProcessGdiObjectCount(), ProcessWindowCount(), ProcessThreadCount()};
}

void Cycle(TestContainer::Mode mode) {
    ComPtr<IUnknown> control = Tavrino().Create(__uuidof(TavrinoGadget));
    ASSERT_TRUE(control);
    TestContainer container(mode);
    ASSERT_EQ(container.Site(control.Get()), S_OK);
    container.Paint();
    container.PumpUntil([] { return true; }, 0);
    container.Unsite();
}

class Lifetime : public ControlServer, public testing::WithParamInterface<TestContainer::Mode> {};

TEST_P(Lifetime, FiveHundredControlsLeaveNothingBehind) {
    // The platform's own first-use allocations.
    for (int i = 0; i < 5; ++i) Cycle(GetParam());
    const Counts before = Now();
    const std::string windowsBefore = ProcessWindowList();
    for (int i = 0; i < 500; ++i) Cycle(GetParam());
    const Counts after = Now();
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.windows, before.windows) << "before:\n" << windowsBefore << "after:\n" << ProcessWindowList();
    EXPECT_EQ(after.threads, before.threads);
    EXPECT_NE(before.gdiObjects, 0u);
    EXPECT_EQ(Tavrino().CanUnloadNow(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Modes, Lifetime,
                         testing::Values(TestContainer::Mode::Windowed, TestContainer::Mode::Windowless,
                                         TestContainer::Mode::NotInPlace),
                         [](const testing::TestParamInfo<TestContainer::Mode>& info) {
                             return std::string(info.param == TestContainer::Mode::Windowed     ? "windowed"
                                                : info.param == TestContainer::Mode::Windowless ? "windowless"
                                                                                                : "not_in_place");
                         });

// Message changes within one delay leave wait threads running: here the
// placeholder crosses the strip, its wait starts, and the next notice takes
// it again at once, four times over. The control ends every one of them
// when it goes, at once.
TEST_F(ControlServer, GoingAwayEndsEveryWaitAtOnce) {
    const DWORD threads = ProcessThreadCount();
    ComPtr<IUnknown> control = Tavrino().Create(__uuidof(TavrinoGadget));
    ComPtr<ITavrinoGadget> gadget;
    ASSERT_EQ(control.As(__uuidof(ITavrinoGadget), gadget), S_OK);
    gadget->put_DelayBetweenFeeds(3600);
    ComPtr<IViewObject> view;
    ASSERT_EQ(control.As(IID_IViewObject, view), S_OK);
    TestContainer container(TestContainer::Mode::NotInPlace, {0, 0, 80, 16});
    ASSERT_EQ(container.Site(control.Get()), S_OK);
    // The control's notification window, this thread's: its ticks and notices are handed to it
    // here. Other test programs' controls beside this one have message windows of the same class.
    HWND notify = nullptr;
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, MessageWindow::ClassName, nullptr));)
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) notify = window;
    ASSERT_NE(notify, nullptr);
    // "Connecting..." across the strip (its extent is 2 inches) and gone, by
    // ticks: then a wait of an hour, which the next notice cuts short.
    const auto message = [&] {
        for (int tick = 0; tick < 500; ++tick) SendMessageW(notify, WM_TIMER, 0, 0);
        SendMessageW(notify, WM_TICKER_NEXT, 0, 0);
    };
    message();
    const DWORD waiting = ProcessThreadCount();
    for (int wait = 0; wait < 100; ++wait) message();
    // Each wait is the notification window's timer, no thread of its own.
    EXPECT_LE(ProcessThreadCount(), waiting + 1);
    container.Unsite();
    view.Reset();
    gadget.Reset();
    const auto start = std::chrono::steady_clock::now();
    control.Reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(TimeBudget::Stop()));
    EXPECT_EQ(ProcessThreadCount(), threads);
    EXPECT_EQ(Tavrino().CanUnloadNow(), S_OK);
}

}  // namespace
