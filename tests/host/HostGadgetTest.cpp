// The host with the real gadget in its strip, on the screen: what the user
// sees and does there (the first message, the right-click menu, Pause,
// Options..., About Tavrino) and what the gadget's state says meanwhile.
// The server brings winsock2.h, which must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "kit/ClassObject.h"
#include "options/TavrinoGadgetPropPage.h"
#include "platform/WideText.h"
#include "platform/WindowHandle.h"
#include "resources/ResourceIds.h"
#include "tests/host/HostTestSupport.h"
#include "tests/options/DialogWatcher.h"
#include "tests/options/FrameDriver.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TimeBudget.h"
#include "ticker/TavrinoGadget.h"
#include "tools/tavrino-host/AboutBox.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/OpmlFile.h"
#include "tools/tavrino-host/PngScreenshot.h"
#include "tools/tavrino-host/SettingsFile.h"
#include "tools/tavrino-host/StartWithWindows.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <ole2.h>
#include <commctrl.h>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

namespace {

constexpr uint32_t TextColour = 0xFF8000;
constexpr char16_t FirstMessage[] = u"Harbour festival opens on Saturday";
constexpr const char* ThreeMessages[] = {"Alpha ferry timetable changes", "Bravo bridge closes at night",
                                         "Charlie market returns in spring"};
// The interval the pause check is about: what a person watching would call "still".
constexpr DWORD OneSecond = 1000;

class OleThread {
public:
    OleThread() { OleInitialize(nullptr); }
    ~OleThread() { OleUninitialize(); }
};

// The options page, made for the frame by its class from the page linked in here.
class PageClass {
public:
    PageClass() {
        CoRegisterClassObject(__uuidof(TavrinoGadgetPropPage), &object_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &cookie_);
    }
    ~PageClass() { CoRevokeClassObject(cookie_); }

private:
    ClassObject object_{&TavrinoGadgetPropPage::CreateInstance};
    DWORD cookie_ = 0;
};

// What the menu showed: its items' texts (separators left out) and whether
// "Pause" and "Pause while pointing" were checked.
struct SeenMenu {
    std::vector<std::wstring> Items;
    bool PauseChecked = false;
    bool PointingChecked = false;
};

// Reads the popup menu the thread shows, then presses the given keys in it.
class MenuDriver {
public:
    explicit MenuDriver(std::vector<WPARAM> keys) : keys_(std::move(keys)) {
        active_ = this;
        hook_ = SetWindowsHookExW(WH_MSGFILTER, Hook, nullptr, GetCurrentThreadId());
    }
    ~MenuDriver() {
        UnhookWindowsHookEx(hook_);
        active_ = nullptr;
    }
    std::optional<SeenMenu> Seen;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == MSGF_MENU && active_ && !active_->Seen) {
            // The shown popup: a menu window of an earlier menu may still exist, hidden.
            HWND popup = nullptr;
            while ((popup = FindWindowExW(nullptr, popup, L"#32768", nullptr)) != nullptr && !IsWindowVisible(popup)) {
            }
            auto menu = popup ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
            if (menu) {
                SeenMenu seen;
                for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                    wchar_t text[64] = {};
                    if (GetMenuStringW(menu, i, text, 64, MF_BYPOSITION) > 0) seen.Items.push_back(text);
                    const bool checked = GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED;
                    if (std::wstring(text) == L"Pause") seen.PauseChecked = checked;
                    if (std::wstring(text) == L"Pause while pointing") seen.PointingChecked = checked;
                }
                active_->Seen = seen;
                for (WPARAM key : active_->keys_) PostMessageW(popup, WM_KEYDOWN, key, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline MenuDriver* active_ = nullptr;
    std::vector<WPARAM> keys_;
    HHOOK hook_ = nullptr;
};

class HostGadgetTest : public testing::Test {
protected:
    HostGadgetTest()
        : server([this](LoopbackHttpServer::Exchange& exchange) {
              {
                  std::lock_guard<std::mutex> guard(headsLock_);
                  heads_.push_back(exchange.Head());
              }
              SetEvent(requested_.Get());
              WaitForSingleObject(release_.Get(), TimeBudget::Arrival());
              ++answered;
              if (exchange.Path() == "/feed") ++feedRequests;
              if (exchange.Path() == "/tagged") {
                  // A feed with validators: asked with them, it has not changed.
                  if (exchange.Head().find("If-None-Match: \"t1\"") != std::string::npos)
                      exchange.Send(LoopbackHttpServer::Response(304, ""));
                  else
                      exchange.Send(LoopbackHttpServer::Response(
                          200, "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><link>http://127.0.0.1/t</link>"
                               "<description>Tagged story from the last start</description></item></channel></rss>",
                          "ETag: \"t1\"\r\n"));
                  return;
              }
              if (exchange.Path() == "/three") {
                  std::string items;
                  for (const char* text : ThreeMessages)
                      items += std::string("<item><link>http://127.0.0.1/") + text[0] + "</link><description>" + text +
                               "</description></item>";
                  exchange.Send(LoopbackHttpServer::Response(
                      200, "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + items + "</channel></rss>"));
                  return;
              }
              if (exchange.Path() == "/missing") {
                  exchange.Send(LoopbackHttpServer::Response(404, "<html>Not Found</html>"));
                  return;
              }
              exchange.Send(LoopbackHttpServer::Response(
                  200, "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><item><link>http://127.0.0.1/1</link>"
                       "<description>Harbour festival opens on Saturday</description></item></channel></rss>"));
          }) {
        release_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ForgetQuitNotice();
    }

    void Start(const std::function<HRESULT(HostedControl&)>& prepare = [](HostedControl& c) { return c.InitNew(); },
               StripDock dock = StripDock::Top) {
        ASSERT_TRUE(window.Create());
        ComPtr<ITavrinoGadget> made;
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid()), S_OK);
        gadget = static_cast<TavrinoGadget*>(made.Get());
        ASSERT_EQ(window.Site(made.Get(), prepare), S_OK);
        window.SetPropertyFrame(ShowPropertyFrame);
        ASSERT_EQ(window.Show(StripPlacement{dock, 0, 0, 400}), S_OK);
    }
    void Subscribe() { ASSERT_EQ(window.Control().SetFeeds({server.Url("/feed")}), S_OK); }
    void ReleaseFeed() { SetEvent(release_.Get()); }

    PngScreenshot::Pixels Shot() {
        RedrawWindow(window.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PngScreenshot::Pixels pixels;
        EXPECT_TRUE(PngScreenshot::Capture(window.Window(), pixels));
        return pixels;
    }
    static int Orange(const PngScreenshot::Pixels& pixels) {
        return static_cast<int>(std::count(pixels.Values.begin(), pixels.Values.end(), TextColour));
    }
    testing::AssertionResult Showing(std::u16string_view text) {
        if (PumpMessagesUntil([&] { return gadget->CurrentMessage().Text == text; }, TimeBudget::Arrival()))
            return testing::AssertionSuccess();
        const SharedText shown = gadget->CurrentMessage().Text;
        return testing::AssertionFailure() << "showing \"" << std::string(shown.View().begin(), shown.View().end()) << "\"";
    }
    void Watch(DWORD milliseconds) {
        PumpMessagesUntil([] { return false; }, milliseconds);
    }
    // Whether the strip shows the same pixels after a second of its messages.
    bool StandsStill() {
        const auto before = Shot();
        Watch(OneSecond);
        return Shot().Values == before.Values;
    }
    // A right click on the gadget, as the mouse sends it; the menu runs while this waits.
    void RightClick() {
        HWND control = window.Control().Window();
        ASSERT_NE(control, nullptr);
        // The pointer itself rests away from where the menu opens: a menu
        // item under it would be selected before the keys arrive.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 8));
        PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(30, 8));
        Watch(TimeBudget::Quiet());
    }

    // The pointer moved as the mouse moves it, to a point of the screen.
    static void MovePointer(POINT screen) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        SendInput(1, &input, sizeof(input));
    }
    POINT OverTheGadget() const {
        RECT rect{};
        GetWindowRect(window.Control().Window(), &rect);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    static POINT AwayFromTheStrip() { return POINT{GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1}; }
    // Messages as the host's own loop handles them: keys offered to the gadget first.
    bool PumpAsTheHost(const std::function<bool()>& condition, DWORD milliseconds) {
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        for (;;) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (window.TranslateAccelerator(message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (condition()) return true;
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10)),
                                      QS_ALLINPUT);
        }
    }

    // Saves the gadget's settings and the placement into the file, as the host does; counts the saves.
    void SaveInto(SettingsFile& file, int& saves) {
        window.OnSettingsChanged = [this, &file, &saves] {
            HostSettings settings;
            settings.Placement = window.Placement();
            std::wstring error;
            if (SUCCEEDED(window.Control().Save(settings.ControlState)) && file.Write(settings, error)) ++saves;
        };
    }
    // Another host with another gadget, loaded from the file.
    ComPtr<ITavrinoGadget> Reload(const SettingsFile& file, HostWindow& again) {
        SettingsFile reread(file.Path());
        const auto read = reread.Read();
        EXPECT_EQ(read.Result, SettingsFile::Outcome::Loaded);
        EXPECT_TRUE(again.Create());
        ComPtr<ITavrinoGadget> made;
        EXPECT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid()), S_OK);
        EXPECT_EQ(again.Site(made.Get(), [&](HostedControl& c) { return c.Load(read.Settings.ControlState); }), S_OK);
        return made;
    }

    ~HostGadgetTest() override {
        SetEvent(release_.Get());
        window.Control().Close();
    }

    std::vector<std::string> Heads() {
        std::lock_guard<std::mutex> guard(headsLock_);
        return heads_;
    }

    OleThread ole;
    PageClass pageClass;
    std::atomic<int> feedRequests{0};
    std::atomic<int> answered{0};
    std::mutex headsLock_;
    std::vector<std::string> heads_;
    const UniqueHandle requested_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    UniqueHandle release_;
    LoopbackHttpServer server;
    HostWindow window;
    TavrinoGadget* gadget = nullptr;
};

TEST_F(HostGadgetTest, ShowsConnectingThenTheFeedsFirstMessageWithTheGadgetsTitleIconAndWidths) {
    Start();
    Subscribe();
    ASSERT_TRUE(Showing(u"Connecting..."));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
    const auto connecting = Shot();
    ReleaseFeed();
    ASSERT_TRUE(Showing(FirstMessage));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
    EXPECT_NE(Shot().Values, connecting.Values);

    EXPECT_EQ(window.Title(), L"Tavrino");
    EXPECT_NE(SendMessageW(window.Window(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(window.Limits().MinWidth, 80 + HostWindow::GripWidth + HostWindow::EdgeWidth);
    EXPECT_EQ(window.Limits().MaxWidth, 5000 + HostWindow::GripWidth + HostWindow::EdgeWidth);
}

TEST_F(HostGadgetTest, TheMenuHoldsPauseAndTheHostsCommandsAndPauseStopsTheText) {
    Start();
    Subscribe();
    ReleaseFeed();
    ASSERT_TRUE(Showing(FirstMessage));
    {
        // Escape hides the menu and changes nothing.
        MenuDriver escape({VK_ESCAPE});
        RightClick();
        ASSERT_TRUE(escape.Seen);
        EXPECT_EQ(escape.Seen->Items,
                  (std::vector<std::wstring>{L"Pause", L"Pause while pointing", L"Options...", L"Feed status...",
                                             L"Import feeds...", L"Export feeds...", L"Refresh now", L"Always on top",
                                             L"Start with Windows", L"Hide", L"About Tavrino", L"Exit"}));
        EXPECT_FALSE(escape.Seen->PauseChecked);
    }
    EXPECT_FALSE(gadget->Paused());
    EXPECT_EQ(FindWindowW(L"#32768", nullptr) ? IsWindowVisible(FindWindowW(L"#32768", nullptr)) : FALSE, FALSE);
    {
        MenuDriver pause({VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(pause.Seen);
    }
    ASSERT_TRUE(gadget->Paused());
    EXPECT_TRUE(StandsStill());
    {
        MenuDriver resume({VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(resume.Seen);
        EXPECT_TRUE(resume.Seen->PauseChecked);
    }
    EXPECT_FALSE(gadget->Paused());
    EXPECT_FALSE(StandsStill());
}

TEST_F(HostGadgetTest, AboutShowsTheGadgetsPictureAndItsThreeLines) {
    Start();
    std::wstring text;
    bool picture = false;
    DialogWatcher watch([&](HWND box) {
        if (DialogWatcher::Text(box) != AboutBox::Caption) return;
        wchar_t shown[512] = {};
        GetDlgItemTextW(box, IDC_ABOUT_TEXT, shown, 512);
        text = shown;
        picture = SendDlgItemMessageW(box, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    {
        // Up from the top: "Exit", then "About Tavrino".
        MenuDriver about({VK_UP, VK_UP, VK_RETURN});
        RightClick();
        ASSERT_TRUE(about.Seen);
    }
    EXPECT_TRUE(picture);
    EXPECT_EQ(text.substr(0, text.find(L"\r\n")), L"Tavrino 1.0 Gadget");
    EXPECT_NE(text.find(L"\r\nThis gadget downloads RSS feeds from any Web sites and then scrolls them as a creeping line."),
              std::wstring::npos);
}

TEST_F(HostGadgetTest, AFeedListChangedInTheOptionsFrameSurvivesARestart) {
    ScratchFolder folder;
    SettingsFile file(folder / L"Tavrino.settings");
    Start();
    Subscribe();
    int saves = 0;
    SaveInto(file, saves);
    const std::wstring added = L"http://127.0.0.1:9/added";
    std::wstring caption;
    bool page = false;
    {
        FrameDriver person([&](FrameDriver& d) {
            caption = DialogWatcher::Text(d.Frame());
            page = d.Control(IDC_FEED_URL) != nullptr;
            d.Type(d.Control(IDC_FEED_URL), added);
            d.Key(d.Control(IDC_FEED_URL), VK_RETURN);
            d.Sync();
            d.Click(d.Control(IDOK));
        });
        // "Pause", "Pause while pointing", then "Options...".
        MenuDriver options({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(options.Seen);
        EXPECT_TRUE(person.Succeeded());
    }
    EXPECT_EQ(caption, L"Tavrino Properties");
    EXPECT_TRUE(page);
    // Saved when the frame closed.
    EXPECT_EQ(saves, 1);

    window.Control().Close();
    HostWindow again;
    const ComPtr<ITavrinoGadget> made = Reload(file, again);
    ASSERT_TRUE(made);
    Bstr feeds;
    ASSERT_EQ(made->get_FeedURLs(feeds.Put()), S_OK);
    EXPECT_EQ(std::wstring(feeds.View()), std::wstring(AsWide(server.Url("/feed"))) + L" URL " + added + L" URL ");
    again.Control().Close();
}

// The host's option, on from the start: the pointer over the strip (moved as
// the mouse moves it) holds the text, which moves on once the pointer has
// left; with the item unchecked the pointer holds nothing.
TEST_F(HostGadgetTest, TheTextStandsStillUnderThePointerWhileTheCheckedItemSaysSo) {
    Start();
    Subscribe();
    ReleaseFeed();
    ASSERT_TRUE(Showing(FirstMessage));
    ASSERT_TRUE(PumpMessagesUntil([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
    EXPECT_TRUE(window.PauseWhilePointing());
    const ComPtr<ITavrinoGadget2> options = window.Control().As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    ASSERT_TRUE(options);
    VARIANT_BOOL on = VARIANT_FALSE;
    EXPECT_EQ(options->get_PauseWhilePointing(&on), S_OK);
    EXPECT_EQ(on, VARIANT_TRUE);

    // Where the pointer goes, and whether the text stands still there.
    struct Step {
        const char* where;
        POINT at;
        bool over;
        bool standsStill;
    };
    const auto walk = [&](std::initializer_list<Step> steps) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.where);
            MovePointer(step.at);
            ASSERT_TRUE(PumpMessagesUntil([&] { return gadget->PointerOver() == step.over; }, TimeBudget::Arrival()));
            EXPECT_EQ(StandsStill(), step.standsStill);
            EXPECT_FALSE(gadget->Paused());
        }
    };
    walk({{"over the strip, checked", OverTheGadget(), true, true},
          {"away from it, checked", AwayFromTheStrip(), false, false}});

    {
        MenuDriver uncheck({VK_DOWN, VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(uncheck.Seen);
        EXPECT_TRUE(uncheck.Seen->PointingChecked);
    }
    EXPECT_FALSE(window.PauseWhilePointing());
    EXPECT_EQ(options->get_PauseWhilePointing(&on), S_OK);
    EXPECT_EQ(on, VARIANT_FALSE);
    walk({{"over the strip, unchecked", OverTheGadget(), true, false}});
    MovePointer(AwayFromTheStrip());
    {
        MenuDriver look({VK_ESCAPE});
        RightClick();
        ASSERT_TRUE(look.Seen);
        EXPECT_FALSE(look.Seen->PointingChecked);
    }
}

// Tab from the strip's own window hands the gadget the keyboard; the host's
// loop then offers it the keys: Space pauses, Shift+F10 shows the menu.
TEST_F(HostGadgetTest, TabGivesTheGadgetTheKeysAndShiftF10ShowsTheMenu) {
    Start();
    HWND control = window.Control().Window();
    ASSERT_NE(control, nullptr);
    SetFocus(window.Window());
    PostMessageW(window.Window(), WM_KEYDOWN, VK_TAB, 1);
    ASSERT_TRUE(PumpAsTheHost([&] { return GetFocus() == control; }, TimeBudget::Arrival()));
    PostMessageW(control, WM_KEYDOWN, VK_SPACE, 1);
    ASSERT_TRUE(PumpAsTheHost([&] { return gadget->Paused(); }, TimeBudget::Arrival()));
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    MenuDriver menu({VK_ESCAPE});
    SetCursorPos(AwayFromTheStrip().x, AwayFromTheStrip().y);
    PostMessageW(control, WM_SYSKEYDOWN, VK_F10, 1);
    PumpAsTheHost([&] { return menu.Seen.has_value(); }, TimeBudget::Arrival());
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    ASSERT_TRUE(menu.Seen);
    EXPECT_EQ(menu.Seen->Items.front(), L"Pause");
    EXPECT_TRUE(menu.Seen->PauseChecked);
}

// Right and Left pressed on the keyboard while the strip is the foreground
// window, as the host's loop hands keys to the gadget: the next message at
// once, and back to those shown before. The strip shows each from the right
// edge, also while the text is paused; let run and paused again, it shows
// that message's text, pixel for pixel, where the offset puts it.
TEST_F(HostGadgetTest, RightAndLeftOnTheKeyboardShowTheNextAndThePreviousMessage) {
    Start();
    ASSERT_EQ(window.Control().SetFeeds({server.Url("/three")}), S_OK);
    ReleaseFeed();
    const auto message = [](int n) {
        return std::u16string(ThreeMessages[n], ThreeMessages[n] + strlen(ThreeMessages[n]));
    };
    ASSERT_TRUE(Showing(message(0)));
    // The fastest speed: the texts come in within a second.
    ASSERT_EQ(gadget->put_SpeechSpeed(10), S_OK);
    const HWND control = window.Control().Window();
    // A key as the keyboard sends it, handled by the foreground window's thread.
    const auto press = [&](WORD key, const std::function<bool()>& handled) {
        INPUT input[2]{};
        for (INPUT& one : input) {
            one.type = INPUT_KEYBOARD;
            one.ki.wVk = key;
            one.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
            one.ki.dwFlags = key == VK_RIGHT || key == VK_LEFT ? KEYEVENTF_EXTENDEDKEY : 0;
        }
        input[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        if (SendInput(2, input, sizeof(INPUT)) != 2) return false;
        // Both keys in and out of the queue, and what they do done.
        return PumpAsTheHost([&] { return HIWORD(GetQueueStatus(QS_KEY)) == 0 && handled(); }, TimeBudget::Arrival());
    };
    const auto showing = [&](int n) { return [&, n] { return gadget->CurrentMessage().Text == message(n); }; };
    const auto pausedIs = [&](bool paused) { return [&, paused] { return gadget->Paused() == paused; }; };
    SetForegroundWindow(window.Window());
    ASSERT_TRUE(PumpAsTheHost([&] { return GetForegroundWindow() == window.Window(); }, TimeBudget::Arrival()));
    ASSERT_TRUE(press(VK_TAB, [&] { return GetFocus() == control; }));

    // The columns of text the control shows, against its text drawn alone
    // with its left edge where the offset puts it: the same, pixel for pixel.
    const auto showsAlone = [&](int n) {
        const std::wstring text(ThreeMessages[n], ThreeMessages[n] + strlen(ThreeMessages[n]));
        const std::vector<uint16_t> alone = TickerTextColumns(text);
        const std::vector<uint16_t> shown = TextColumns(PixelCapture::OfWindow(control));
        const int start = static_cast<int>(shown.size()) - gadget->ScrollOffset();
        for (int x = 0; x < static_cast<int>(shown.size()); ++x) {
            const int column = x - start;
            const uint16_t expected = column >= 0 && column < std::ssize(alone) ? alone[size_t(column)] : 0;
            if (shown[size_t(x)] != expected) return false;
        }
        return std::count_if(shown.begin(), shown.end(), [](uint16_t c) { return c != 0; }) > 10;
    };
    // Lets the message run some way in, pauses it, and compares.
    const auto showsItsText = [&](int n) -> testing::AssertionResult {
        if (!press(VK_SPACE, pausedIs(false))) return testing::AssertionFailure() << "Space did not let it run";
        if (!PumpAsTheHost([&] { return gadget->ScrollOffset() >= 60; }, TimeBudget::Arrival()))
            return testing::AssertionFailure() << "the text did not come in";
        if (!press(VK_SPACE, pausedIs(true))) return testing::AssertionFailure() << "Space did not pause it";
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        if (!showsAlone(n))
            return testing::AssertionFailure() << "the strip does not show message " << n << " at " << gadget->ScrollOffset();
        return testing::AssertionSuccess();
    };

    ASSERT_TRUE(PumpAsTheHost([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
    ASSERT_TRUE(press(VK_SPACE, pausedIs(true)));
    const auto paused = Shot();
    ASSERT_TRUE(press(VK_RIGHT, showing(1)));
    // The next text stands beyond the right edge: the paused strip shows the background alone.
    const auto stepped = Shot();
    EXPECT_NE(stepped.Values, paused.Values);
    EXPECT_EQ(Orange(stepped), 0);
    EXPECT_TRUE(showsItsText(1));
    ASSERT_TRUE(press(VK_RIGHT, showing(2)));
    EXPECT_TRUE(showsItsText(2));
    ASSERT_TRUE(press(VK_LEFT, showing(1)));
    EXPECT_TRUE(showsItsText(1));
    ASSERT_TRUE(press(VK_LEFT, showing(0)));
    EXPECT_TRUE(showsItsText(0));
    // There is none before the first shown.
    ASSERT_TRUE(press(VK_LEFT, [] { return true; }));
    EXPECT_EQ(gadget->CurrentMessage().Text, message(0));
    ASSERT_TRUE(press(VK_RIGHT, showing(1)));
    ASSERT_TRUE(press(VK_SPACE, pausedIs(false)));
    ASSERT_TRUE(PumpAsTheHost([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
    EXPECT_EQ(gadget->CurrentMessage().Text, message(1));
}

// The values under a Run key, by name.
std::map<std::wstring, std::wstring> RunValues(HKEY root) {
    std::map<std::wstring, std::wstring> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, StartWithWindows::RunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256, type = 0, size = 0;
        BYTE data[2048];
        size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        values[std::wstring(name, nameLength)] =
            std::to_wstring(type) + L":" + std::wstring(reinterpret_cast<wchar_t*>(data), size / sizeof(wchar_t));
    }
    RegCloseKey(key);
    return values;
}

// "Start with Windows" writes the current user's Run value "Tavrino" with
// the quoted path of the program, and removes just that value again; the
// menu shows which it is, and no other user's key changes.
TEST_F(HostGadgetTest, StartWithWindowsWritesAndRemovesOneRunValueOfTheCurrentUser) {
    Start();
    long error = 0;
    ASSERT_TRUE(StartWithWindows::Set(false, error)) << error;
    const auto before = RunValues(HKEY_CURRENT_USER);
    const auto machineBefore = RunValues(HKEY_LOCAL_MACHINE);
    UINT commands = 0;
    EXPECT_FALSE(GetMenuState(window.BuildMenu(commands).Get(), HostWindow::StartWithWindowsCommand, MF_BYCOMMAND) &
                 MF_CHECKED);
    window.RunCommand(HostWindow::StartWithWindowsCommand, commands);
    auto after = RunValues(HKEY_CURRENT_USER);
    wchar_t path[MAX_PATH];
    const std::wstring program(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[L"Tavrino"], L"1:\"" + program + L"\"" + std::wstring(1, L'\0'));
    after.erase(L"Tavrino");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(StartWithWindows::IsOn());
    EXPECT_TRUE(GetMenuState(window.BuildMenu(commands).Get(), HostWindow::StartWithWindowsCommand, MF_BYCOMMAND) &
                MF_CHECKED);
    window.RunCommand(HostWindow::StartWithWindowsCommand, commands);
    EXPECT_EQ(RunValues(HKEY_CURRENT_USER), before);
    EXPECT_EQ(RunValues(HKEY_LOCAL_MACHINE), machineBefore);
    EXPECT_FALSE(StartWithWindows::IsOn());
}

// On top by default; turned off, another window may cover the strip, and
// the choice is handed on to be saved.
TEST_F(HostGadgetTest, AlwaysOnTopOffLetsAnotherWindowCoverTheStrip) {
    Start();
    int saves = 0;
    window.OnSettingsChanged = [&] { ++saves; };
    EXPECT_TRUE(window.AlwaysOnTop());
    EXPECT_NE(GetWindowLongPtrW(window.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT strip{};
    GetWindowRect(window.Window(), &strip);
    const POINT middle{(strip.left + strip.right) / 2, (strip.top + strip.bottom) / 2};
    // A window that answers hit tests, as other programs' windows do.
    WindowHandle cover(CreateWindowExW(0, L"Static", L"cover", WS_POPUP | WS_VISIBLE | SS_NOTIFY, strip.left, strip.top, 400, 100,
                                       nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(cover);
    SetForegroundWindow(cover.Get());
    SetWindowPos(cover.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Watch(TimeBudget::Quiet());
    EXPECT_EQ(GetAncestor(WindowFromPoint(middle), GA_ROOT), window.Window());
    UINT commands = 0;
    window.BuildMenu(commands);
    window.RunCommand(HostWindow::AlwaysOnTopCommand, commands);
    EXPECT_FALSE(window.AlwaysOnTop());
    EXPECT_EQ(GetWindowLongPtrW(window.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_FALSE(GetMenuState(window.BuildMenu(commands).Get(), HostWindow::AlwaysOnTopCommand, MF_BYCOMMAND) & MF_CHECKED);
    // The user brings another window forward.
    SetForegroundWindow(cover.Get());
    SetWindowPos(cover.Get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Watch(TimeBudget::Quiet());
    EXPECT_EQ(WindowFromPoint(middle), cover.Get());
    EXPECT_EQ(saves, 1);
    window.RunCommand(HostWindow::AlwaysOnTopCommand, commands);
    EXPECT_NE(GetWindowLongPtrW(window.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetAncestor(WindowFromPoint(middle), GA_ROOT), window.Window());
    window.OnSettingsChanged = nullptr;
}

// "Hide" leaves an icon in the notification area: its menu is the strip's,
// and a click on it brings the strip back where it was.
TEST_F(HostGadgetTest, HideLeavesATrayIconWhoseMenuIsTheStripsAndWhoseClickShowsIt) {
    Start();
    RECT shown{};
    GetWindowRect(window.Window(), &shown);
    UINT commands = 0;
    window.BuildMenu(commands);
    window.RunCommand(HostWindow::HideCommand, commands);
    ASSERT_TRUE(window.Hidden());
    EXPECT_TRUE(window.Tray().Shown());
    EXPECT_FALSE(IsWindowVisible(window.Window()));
    {
        MenuDriver tray({VK_ESCAPE});
        SetCursorPos(AwayFromTheStrip().x, AwayFromTheStrip().y);
        PostMessageW(window.Window(), TrayIcon::CallbackMessage, 1, WM_RBUTTONUP);
        Watch(TimeBudget::Quiet());
        ASSERT_TRUE(tray.Seen);
        EXPECT_EQ(tray.Seen->Items,
                  (std::vector<std::wstring>{L"Pause", L"Pause while pointing", L"Options...", L"Feed status...",
                                             L"Import feeds...", L"Export feeds...", L"Refresh now", L"Always on top",
                                             L"Start with Windows", L"Hide", L"About Tavrino", L"Exit"}));
    }
    EXPECT_TRUE(window.Hidden());
    PostMessageW(window.Window(), TrayIcon::CallbackMessage, 1, WM_LBUTTONUP);
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(window.Window()) != FALSE; }, TimeBudget::Arrival()));
    EXPECT_FALSE(window.Hidden());
    EXPECT_FALSE(window.Tray().Shown());
    RECT again{};
    GetWindowRect(window.Window(), &again);
    EXPECT_TRUE(EqualRect(&shown, &again));
}

// A full-screen window in front on the strip's monitor sends the strip out
// of its way; a window that does not cover the monitor does not, and the
// full-screen window's end brings the strip back where it was.
TEST_F(HostGadgetTest, AFullScreenWindowHidesTheStripAndItsEndBringsItBack) {
    Start();
    RECT shown{};
    GetWindowRect(window.Window(), &shown);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window.Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& screen = monitor.rcMonitor;
    const auto open = [](const RECT& rect) {
        WindowHandle made(CreateWindowExW(0, L"Static", L"video", WS_POPUP | WS_VISIBLE | SS_NOTIFY, rect.left, rect.top,
                                          rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                          nullptr));
        SetForegroundWindow(made.Get());
        return made;
    };
    {
        const WindowHandle smaller = open(RECT{screen.left, screen.top + 40, screen.right, screen.bottom});
        Watch(TimeBudget::Quiet());
        EXPECT_TRUE(IsWindowVisible(window.Window()));
    }
    {
        const WindowHandle video = open(screen);
        ASSERT_TRUE(PumpMessagesUntil([&] { return !IsWindowVisible(window.Window()); }, TimeBudget::Arrival()));
        EXPECT_TRUE(window.UnderFullScreen());
        EXPECT_FALSE(window.Hidden());
    }
    ASSERT_TRUE(PumpMessagesUntil([&] { return IsWindowVisible(window.Window()) != FALSE; }, TimeBudget::Arrival()));
    EXPECT_FALSE(window.UnderFullScreen());
    RECT again{};
    GetWindowRect(window.Window(), &again);
    EXPECT_TRUE(EqualRect(&shown, &again));
}

// Another application bar, as a second strip or a docked tool is: the band
// the shell offers it along an edge of the monitor, clear of the bars there.
class ProbeBar {
public:
    ProbeBar()
        : window_(CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr)) {
        APPBARDATA data = Data();
        registered_ = window_ && SHAppBarMessage(ABM_NEW, &data) != FALSE;
    }
    ~ProbeBar() {
        APPBARDATA data = Data();
        if (registered_) SHAppBarMessage(ABM_REMOVE, &data);
    }
    ProbeBar(const ProbeBar&) = delete;
    ProbeBar& operator=(const ProbeBar&) = delete;
    bool Registered() const { return registered_; }
    RECT Offered(UINT edge, const RECT& monitor, int height) const {
        APPBARDATA data = Data();
        data.uEdge = edge;
        data.rc = monitor;
        if (edge == ABE_TOP) data.rc.bottom = data.rc.top + height;
        else data.rc.top = data.rc.bottom - height;
        SHAppBarMessage(ABM_QUERYPOS, &data);
        return data.rc;
    }

private:
    APPBARDATA Data() const {
        APPBARDATA data{};
        data.cbSize = sizeof data;
        data.hWnd = window_.Get();
        data.uCallbackMessage = WM_APP + 1;
        return data;
    }
    WindowHandle window_;
    bool registered_ = false;
};

// Docked at the top or the bottom, the strip is the shell's application
// bar: the shell keeps another bar on that edge clear of the strip's band.
// Floating, hidden or closed, it gives its band back as an ordinary window.
TEST_F(HostGadgetTest, ADockedStripIsTheShellsApplicationBarAndAFloatingOneIsNot) {
    Start();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window.Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT screen = monitor.rcMonitor;
    // A bar registered after the strip: the shell keeps the bars that came
    // first where they are, and fits later ones around them.
    const auto offered = [&](UINT edge) {
        const ProbeBar probe;
        EXPECT_TRUE(probe.Registered());
        return probe.Offered(edge, screen, 20);
    };
    const auto strip = [&] {
        RECT rect{};
        GetWindowRect(window.Window(), &rect);
        return rect;
    };
    // The user drops the strip there, as a drag ends.
    const auto drop = [&](int top) {
        RECT rect = strip();
        SetWindowPos(window.Window(), nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(window.Window(), WM_EXITSIZEMOVE, 0, 0);
    };
    const int height = strip().bottom - strip().top;
    const auto report = [](const RECT& rect) {
        return std::to_string(rect.left) + "," + std::to_string(rect.top) + "-" + std::to_string(rect.right) + "," +
               std::to_string(rect.bottom);
    };

    // At the top: the strip stands on the monitor's top edge, and a bar
    // that asks for the same edge is offered the band below it.
    EXPECT_TRUE(window.IsAppBar());
    EXPECT_EQ(strip().top, screen.top);
    EXPECT_EQ(offered(ABE_TOP).top, strip().bottom) << report(offered(ABE_TOP));
    EXPECT_EQ(offered(ABE_BOTTOM).bottom, screen.bottom);

    // At the bottom: the same on the bottom edge, and the top edge is free.
    drop(screen.bottom - height);
    EXPECT_TRUE(window.IsAppBar());
    EXPECT_EQ(strip().bottom, screen.bottom) << report(strip());
    EXPECT_EQ(offered(ABE_BOTTOM).bottom, strip().top) << report(offered(ABE_BOTTOM));
    EXPECT_EQ(offered(ABE_TOP).top, screen.top);

    // Floating: an ordinary window, both edges free.
    drop((screen.top + screen.bottom) / 2);
    EXPECT_FALSE(window.IsAppBar());
    EXPECT_EQ(offered(ABE_BOTTOM).bottom, screen.bottom);
    EXPECT_EQ(offered(ABE_TOP).top, screen.top);

    // Docked again and hidden to the notification area: the band is given
    // back while the strip is away, and taken again as it comes back.
    drop(screen.top);
    EXPECT_TRUE(window.IsAppBar());
    EXPECT_EQ(offered(ABE_TOP).top, strip().bottom);
    if (window.Hide()) {
        EXPECT_FALSE(window.IsAppBar());
        EXPECT_EQ(offered(ABE_TOP).top, screen.top);
        window.ShowAgain();
        EXPECT_TRUE(window.IsAppBar());
        EXPECT_EQ(offered(ABE_TOP).top, strip().bottom);
    }

    // Closed: the band is the shell's again.
    SendMessageW(window.Window(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(window.IsAppBar());
    EXPECT_EQ(offered(ABE_TOP).top, screen.top);
}

// "Refresh now" fetches the feeds at once, the message shown kept meanwhile.
TEST_F(HostGadgetTest, RefreshNowFetchesTheFeedsAtOnce) {
    Start();
    Subscribe();
    ReleaseFeed();
    ASSERT_TRUE(Showing(FirstMessage));
    EXPECT_EQ(feedRequests.load(), 1);
    UINT commands = 0;
    window.BuildMenu(commands);
    window.RunCommand(HostWindow::RefreshCommand, commands);
    EXPECT_TRUE(PumpMessagesUntil([&] { return feedRequests.load() == 2; }, TimeBudget::Arrival()));
    EXPECT_EQ(gadget->CurrentMessage().Text, std::u16string_view(FirstMessage));
}

// The dialogs a test opened, as they stood once up, each then closed.
struct PlacedDialogs {
    static inline std::vector<std::pair<std::wstring, RECT>> Seen;
    static inline HWND Opened = nullptr;
    static void CALLBACK ReadAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (!Opened) return;
        RECT rect{};
        GetWindowRect(Opened, &rect);
        Seen.emplace_back(DialogWatcher::Text(Opened), rect);
        PostMessageW(Opened, WM_COMMAND, IDCANCEL, 0);
        Opened = nullptr;
    }
};

// From a strip docked at the bottom of the screen, every window it opens
// lies wholly inside the work area of its monitor.
TEST_F(HostGadgetTest, WindowsOpenedFromAStripAtTheBottomLieInsideTheWorkArea) {
    Start([](HostedControl& c) { return c.InitNew(); }, StripDock::Bottom);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window.Window(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    RECT strip{};
    GetWindowRect(window.Window(), &strip);
    // At the bottom of the work area, or below it where the shell left the
    // strip's own band out of it.
    ASSERT_GE(strip.bottom, work.bottom);
    const auto inside = [&](const RECT& rect) {
        return rect.left >= work.left && rect.top >= work.top && rect.right <= work.right && rect.bottom <= work.bottom &&
               rect.right > rect.left;
    };
    // Each dialog is read once it is up, after whatever placed it, then closed.
    PlacedDialogs::Seen.clear();
    DialogWatcher watch([](HWND dialog) {
        PlacedDialogs::Opened = dialog;
        SetTimer(nullptr, 0, 0, PlacedDialogs::ReadAndClose);
    });
    UINT commands = 0;
    window.BuildMenu(commands);
    for (const UINT command : {HostWindow::OptionsCommand, HostWindow::AboutCommandId, HostWindow::ImportCommand})
        window.RunCommand(command, commands);
    window.ShowFeedStatus();
    RECT status{};
    ASSERT_TRUE(GetWindowRect(window.FeedStatus().Window(), &status));
    EXPECT_TRUE(inside(status));
    ASSERT_EQ(PlacedDialogs::Seen.size(), 3u);
    for (const auto& [caption, rect] : PlacedDialogs::Seen)
        EXPECT_TRUE(inside(rect)) << std::string(caption.begin(), caption.end()) << " at " << rect.left << ","
                                  << rect.top << "-" << rect.right << "," << rect.bottom;
}

// The feed status window may be made larger, its list growing with it, and
// opens again at the size it had.
TEST_F(HostGadgetTest, TheFeedStatusWindowResizesAndKeepsItsSize) {
    Start();
    window.ShowFeedStatus();
    HWND box = window.FeedStatus().Window();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(GetWindowLongPtrW(box, GWL_STYLE) & WS_THICKFRAME, 0);
    RECT opened{}, list{};
    GetWindowRect(box, &opened);
    GetWindowRect(GetDlgItem(box, IDC_FEED_STATUS_LIST), &list);
    const int width = opened.right - opened.left + 120, height = opened.bottom - opened.top + 150;
    SetWindowPos(box, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    RECT grown{};
    GetWindowRect(GetDlgItem(box, IDC_FEED_STATUS_LIST), &grown);
    EXPECT_EQ(grown.right - grown.left, list.right - list.left + 120);
    EXPECT_EQ(grown.bottom - grown.top, list.bottom - list.top + 150);
    // Never smaller than it first opened.
    MINMAXINFO limits{};
    SendMessageW(box, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, opened.right - opened.left);
    window.FeedStatus().Close();
    window.ShowFeedStatus();
    box = window.FeedStatus().Window();
    RECT again{};
    GetWindowRect(box, &again);
    EXPECT_EQ(again.right - again.left, width);
    EXPECT_EQ(again.bottom - again.top, height);
}

// The host closes the gadget as a container that saves only dirty objects:
// a change made after the last save is saved by the close, and a clean
// gadget is not saved again.
TEST_F(HostGadgetTest, AChangeAfterTheLastSaveIsSavedByTheCloseAndSurvivesAReload) {
    ScratchFolder folder;
    SettingsFile file(folder / L"Tavrino.settings");
    Start();
    Subscribe();
    int saves = 0;
    SaveInto(file, saves);
    window.OnSettingsChanged();
    ASSERT_EQ(saves, 1);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(gadget->QueryInterface(IID_IPersistStreamInit, persist.PutVoid()), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    gadget->put_SpeechSpeed(6);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    persist.Reset();
    window.Control().Close();
    EXPECT_EQ(saves, 2);

    HostWindow again;
    const ComPtr<ITavrinoGadget> made = Reload(file, again);
    ASSERT_TRUE(made);
    INT speed = 0;
    made->get_SpeechSpeed(&speed);
    EXPECT_EQ(speed, 6);
    int againSaves = 0;
    again.OnSettingsChanged = [&] { ++againSaves; };
    again.Control().Close();
    EXPECT_EQ(againSaves, 0);  // loaded and unchanged: nothing to save
}

// The text of one cell of a list view of this process.
std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[256] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

TEST_F(HostGadgetTest, FeedStatusListsEachFeedsOutcomeFollowsThePassAndCopiesTheList) {
    Start();
    const std::u16string good = server.Url("/feed"), missing = server.Url("/missing");
    const std::string port = std::to_string(LoopbackHttpServer::UnusedPort());
    const std::u16string refused = u"http://127.0.0.1:" + std::u16string(port.begin(), port.end()) + u"/";
    // The address as given carries a password; the window never shows it.
    const std::u16string withPassword = u"http://reader:s3cret@" + good.substr(7);
    ASSERT_EQ(window.Control().SetFeeds({withPassword, missing, refused}), S_OK);
    {
        // "Pause", "Pause while pointing", "Options...", then "Feed status...".
        MenuDriver status({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(status.Seen);
    }
    const HWND box = window.FeedStatus().Window();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(DialogWatcher::Text(box), FeedStatusWindow::Caption);
    const HWND list = GetDlgItem(box, IDC_FEED_STATUS_LIST);
    ASSERT_EQ(ListView_GetItemCount(list), 3);
    EXPECT_EQ(CellText(list, 0, 1), L"not read yet");
    EXPECT_EQ(CellText(list, 0, 2), L"");

    // The list follows the pass as each feed lands.
    ReleaseFeed();
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            for (int row = 0; row < 3; ++row)
                if (CellText(list, row, 1) == L"not read yet") return false;
            return true;
        },
        TimeBudget::Arrival()));
    const std::wstring expected[3][2] = {{std::wstring(AsWide(good)), L"read: 1 message (RSS)"},
                                         {std::wstring(AsWide(missing)), L"HTTP status 404"},
                                         {std::wstring(AsWide(refused)), L"cannot connect"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(CellText(list, row, 0), expected[row][0]);
        EXPECT_EQ(CellText(list, row, 1), expected[row][1]);
        EXPECT_NE(CellText(list, row, 2), L"");
        EXPECT_EQ(CellText(list, row, 3), row == 0 ? L"1" : L"0");
    }

    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PngScreenshot::Pixels pixels;
    ASSERT_TRUE(PngScreenshot::Capture(box, pixels));
    // The list's white ground and its dark text are both there.
    EXPECT_GT(std::count(pixels.Values.begin(), pixels.Values.end(), 0xFFFFFFu), pixels.Width * 20);
    EXPECT_GT(std::count(pixels.Values.begin(), pixels.Values.end(), 0x000000u), 200);
    if (const wchar_t* path = _wgetenv(L"TAVRINO_FEED_STATUS_SCREENSHOT")) {
        std::wstring error;
        EXPECT_EQ(PngScreenshot::Write(pixels, path, error), S_OK);
    }

    SendMessageW(GetDlgItem(box, IDC_FEED_STATUS_COPY), BM_CLICK, 0, 0);
    const std::wstring copied = ClipboardText(window.Window());
    std::wstring lines = L"Feed\tOutcome\tLast tried\tMessages\r\n";
    for (int row = 0; row < 3; ++row)
        lines += expected[row][0] + L"\t" + expected[row][1] + L"\t" + CellText(list, row, 2) + L"\t" +
                 (row == 0 ? L"1" : L"0") + L"\r\n";
    EXPECT_EQ(copied, lines);
    EXPECT_EQ(copied.find(L"s3cret"), std::wstring::npos);

    SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(window.FeedStatus().Window(), nullptr);
    EXPECT_FALSE(IsWindow(box));
}

// "Import feeds..." and "Export feeds..." as a person uses them: the item,
// the standard file dialog with a file named in it, and the message that
// tells what came of it.
TEST_F(HostGadgetTest, FeedsMoveInAndOutThroughTheMenuAndTheStandardFileDialogs) {
    ScratchFolder folder;
    WriteBytes(folder / L"in.opml", "<?xml version=\"1.0\"?><opml version=\"2.0\"><body><outline text=\"News\">"
                                    "<outline xmlUrl=\"http://127.0.0.1:9/a\"/><outline xmlUrl=\"http://127.0.0.1:9/b\"/>"
                                    "</outline></body></opml>");
    Start();
    Subscribe();
    int saves = 0;
    window.OnSettingsChanged = [&] { ++saves; };
    std::vector<std::wstring> dialogs, told;
    DialogWatcher person([&](HWND dialog) {
        const std::wstring caption = DialogWatcher::Text(dialog);
        dialogs.push_back(caption);
        if (caption == L"Tavrino") {
            told.push_back(DialogWatcher::Text(GetDlgItem(dialog, 0xFFFF)));
        } else {
            // The file name box of the dialog, old style or new.
            const std::wstring file = folder / (caption == L"Import feeds" ? L"in.opml" : L"out.opml");
            SetDlgItemTextW(dialog, 0x47C, file.c_str());
            SetDlgItemTextW(dialog, 0x480, file.c_str());
        }
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    {
        // "Pause", "Pause while pointing", "Options...", "Feed status...", "Import feeds...".
        MenuDriver import({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(import.Seen);
    }
    // The file is read on a thread of its own while the strip moves on; its feeds then join the list.
    ASSERT_TRUE(PumpMessagesUntil([&] { return saves == 1; }, TimeBudget::Arrival()));
    const std::vector<std::u16string> expected = {server.Url("/feed"), u"http://127.0.0.1:9/a", u"http://127.0.0.1:9/b"};
    std::vector<std::u16string> list;
    ASSERT_EQ(window.Control().Feeds(list), S_OK);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(saves, 1);
    {
        MenuDriver exportItem({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
        RightClick();
        ASSERT_TRUE(exportItem.Seen);
    }
    EXPECT_EQ(dialogs, (std::vector<std::wstring>{L"Import feeds", L"Tavrino", L"Export feeds", L"Tavrino"}));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].rfind(L"Imported 2 feeds from ", 0), 0u);
    EXPECT_EQ(told[1].rfind(L"Exported 3 feeds to ", 0), 0u);
    const OpmlRead read = ReadOpmlFile(folder / L"out.opml");
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Addresses, expected);
}

// A strip that waits for its first feeds (the host's first start) fetches
// nothing and says how to add them; the options page closed with nothing
// chosen leaves it waiting; imported feeds become the whole list, without
// the built-in default, and the gadget starts with them.
TEST_F(HostGadgetTest, AStripWaitingForFeedsFetchesNothingUntilImportedFeedsStartIt) {
    ScratchFolder folder;
    const std::string feed = server.UrlNarrow("/feed");
    WriteBytes(folder / L"in.opml", "<?xml version=\"1.0\"?><opml version=\"2.0\"><body>"
                                    "<outline xmlUrl=\"" + feed + "\"/><outline xmlUrl=\"http://127.0.0.1:9/a\"/></body></opml>");
    ASSERT_TRUE(window.Create());
    ComPtr<ITavrinoGadget> made;
    ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid()), S_OK);
    gadget = static_cast<TavrinoGadget*>(made.Get());
    window.ShowNotice(L"No feeds yet");
    ASSERT_EQ(window.Site(made.Get(), [](HostedControl&) { return S_OK; }), S_OK);
    window.SetPropertyFrame(ShowPropertyFrame);
    ASSERT_EQ(window.Show(StripPlacement{StripDock::Top, 0, 0, 400}), S_OK);
    int saves = 0;
    HRESULT taken = E_FAIL;
    window.OnSettingsChanged = [&] {
        if (window.AwaitingFeeds() && !window.TakeFirstFeeds(taken)) return;
        ++saves;
    };
    const auto feedCount = [&] {
        LONG count = -1;
        ComPtr<ITavrinoGadget2> status = window.Control().As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
        EXPECT_TRUE(status && status->get_FeedCount(&count) == S_OK);
        return count;
    };

    Watch(TimeBudget::Watching());
    EXPECT_EQ(window.Control().Window(), nullptr);
    EXPECT_EQ(feedCount(), 0);
    EXPECT_EQ(Orange(Shot()), 0);
    // Closed with the control's own list unchanged: nothing chosen.
    window.OnSettingsChanged();
    EXPECT_TRUE(window.AwaitingFeeds());
    EXPECT_EQ(saves, 0);

    DialogWatcher person([&](HWND dialog) {
        const std::wstring file = folder / L"in.opml";
        SetDlgItemTextW(dialog, 0x47C, file.c_str());
        SetDlgItemTextW(dialog, 0x480, file.c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    // The strip's menu (the gadget, not active yet, adds no items of its own),
    // read once, then "Import feeds..." chosen in it.
    const auto menuWith = [&](std::vector<WPARAM> keys) {
        MenuDriver driver(std::move(keys));
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
        PostMessageW(window.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.Window()), MAKELPARAM(-1, -1));
        // A message for the menu's loop to filter, so that the driver sees the menu.
        PostMessageW(window.Window(), WM_NULL, 0, 0);
        PumpMessagesUntil([&] { return driver.Seen.has_value(); }, TimeBudget::Arrival());
        Watch(TimeBudget::Quiet());
        return driver.Seen;
    };
    const std::optional<SeenMenu> seen = menuWith({VK_ESCAPE});
    ASSERT_TRUE(seen);
    const auto item = std::find(seen->Items.begin(), seen->Items.end(), L"Import feeds...");
    ASSERT_NE(item, seen->Items.end());
    std::vector<WPARAM> keys(static_cast<size_t>(item - seen->Items.begin()) + 1, VK_DOWN);
    keys.push_back(VK_RETURN);
    ASSERT_TRUE(menuWith(keys));
    // The file is read on the import's own thread; its feeds come after.
    ASSERT_TRUE(PumpMessagesUntil([&] { return saves == 1; }, TimeBudget::Arrival()));
    EXPECT_FALSE(window.AwaitingFeeds());
    EXPECT_EQ(taken, S_OK);
    EXPECT_EQ(saves, 1);
    std::vector<std::u16string> list;
    ASSERT_EQ(window.Control().Feeds(list), S_OK);
    EXPECT_EQ(list, (std::vector<std::u16string>{server.Url("/feed"), u"http://127.0.0.1:9/a"}));
    EXPECT_NE(window.Control().Window(), nullptr);
    ReleaseFeed();
    EXPECT_TRUE(Showing(FirstMessage));
    EXPECT_TRUE(PumpMessagesUntil([&] { return Orange(Shot()) > 20; }, TimeBudget::Arrival()));
}

}  // namespace

// A host closed and started again: the strip shows what the last start
// learnt before its server answers anything, says since when in the feed
// status, and asks the feed with the validators it learnt.
TEST_F(HostGadgetTest, AStartedAgainShowsTheRememberedMessageBeforeAnyAnswerAndAsksWithTheValidators) {
    OwnFeedCache cache;
    const std::u16string tagged = server.Url("/tagged");
    constexpr char16_t Remembered[] = u"Tagged story from the last start";
    ReleaseFeed();
    {
        HostWindow first;
        ASSERT_TRUE(first.Create());
        ComPtr<ITavrinoGadget> made;
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid()), S_OK);
        ASSERT_EQ(first.Site(made.Get(), [](HostedControl& c) { return c.InitNew(); }), S_OK);
        ASSERT_EQ(first.Show(StripPlacement{StripDock::Top, 0, 0, 400}), S_OK);
        ASSERT_EQ(first.Control().SetFeeds({tagged}), S_OK);
        ComPtr<ITavrinoGadget2> feeds;
        ASSERT_EQ(made->QueryInterface(__uuidof(ITavrinoGadget2), feeds.PutVoid()), S_OK);
        // The pass's end, which comes once the cache holds it.
        ASSERT_TRUE(PumpMessagesUntil(
            [&] {
                const auto rows = FeedStatusWindow::Read(feeds.Get());
                return rows.size() == 1 && rows[0].Outcome == L"read: 1 message (RSS)";
            },
            TimeBudget::Arrival()));
        first.Control().Close();
    }
    ForgetQuitNotice();
    ASSERT_EQ(answered.load(), 1);

    // Started again, its server holding every request.
    ResetEvent(release_.Get());
    ResetEvent(requested_.Get());
    Start();
    ASSERT_EQ(window.Control().SetFeeds({tagged}), S_OK);
    ASSERT_TRUE(Showing(Remembered));
    ASSERT_EQ(WaitForSingleObject(requested_.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0);
    EXPECT_EQ(answered.load(), 1);
    ComPtr<ITavrinoGadget2> feeds;
    ASSERT_EQ(gadget->QueryInterface(__uuidof(ITavrinoGadget2), feeds.PutVoid()), S_OK);
    auto rows = FeedStatusWindow::Read(feeds.Get());
    ASSERT_EQ(rows.size(), 1u);
    // Since when, as the feed status window writes its times.
    EXPECT_EQ(rows[0].Outcome, L"remembered from " + rows[0].Time());
    EXPECT_NE(rows[0].Time(), L"");
    EXPECT_EQ(rows[0].Messages, L"1");
    const std::vector<std::string> heads = Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].find("If-None-Match"), std::string::npos) << heads[0];
    EXPECT_NE(heads[1].find("If-None-Match: \"t1\""), std::string::npos) << heads[1];

    ReleaseFeed();
    ASSERT_TRUE(PumpMessagesUntil(
        [&] {
            rows = FeedStatusWindow::Read(feeds.Get());
            return rows.size() == 1 && rows[0].Outcome == L"not changed since the last pass";
        },
        TimeBudget::Arrival()));
    EXPECT_TRUE(Showing(Remembered));
}
