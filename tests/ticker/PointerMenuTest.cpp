// The pointer, the keys and the menu: a press of the left button hands the current
// message's web link to the user's browser through the real shell (Wine's
// browser setting names a recorder, so the test sees exactly which
// addresses arrived), the cursor over the strip, and the "Pause" item.
#include "kit/Bstr.h"
#include "platform/MenuHandle.h"
#include "platform/RegistryKeyHandle.h"
#include "tests/support/HostStream.h"
#include "tests/support/TestContainer.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/GadgetFixture.h"
#include "ticker/WebLink.h"
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Wine's shell hands web links to the browser its registry names; for the
// test's life that is the recorder, which writes each address to its log.
class RecordingBrowser {
public:
    RecordingBrowser() {
        DeleteFileA(LogPath().c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        key_.Put(), nullptr);
        wchar_t old[1024];
        DWORD size = sizeof(old), type = 0;
        hadValue_ = RegQueryValueExW(key_.Get(), L"Browsers", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) ==
                    ERROR_SUCCESS;
        if (hadValue_) old_.assign(old, size / sizeof(wchar_t));
        const std::string recorder = TAVRINO_BROWSER_RECORDER;
        const std::wstring value(recorder.begin(), recorder.end());
        RegSetValueExW(key_.Get(), L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    ~RecordingBrowser() {
        if (hadValue_)
            RegSetValueExW(key_.Get(), L"Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(old_.data()),
                           static_cast<DWORD>(old_.size() * sizeof(wchar_t)));
        else
            RegDeleteValueW(key_.Get(), L"Browsers");
        DeleteFileA(LogPath().c_str());
    }

    // The addresses that arrived, in any order.
    Lines Arrived() const {
        Lines lines;
        std::ifstream log(LogPath());
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    static std::string LogPath() { return std::string("Z:") + TAVRINO_BROWSER_LOG; }
    RegistryKeyHandle key_;
    bool hadValue_ = false;
    std::wstring old_;
};

class Pointer : public GadgetFixture {
protected:
    void Press() {
        bool handled = false;
        EXPECT_EQ(container.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 8), &handled), 0);
        EXPECT_TRUE(handled);
        container.Send(WM_LBUTTONUP, 0, MAKELPARAM(40, 8));
    }
    // Waits until the addresses that are sure to come have arrived (a last
    // one, and those expected: each comes from a browser process of its own,
    // in whatever order a busy machine runs them), then until nothing more comes.
    Lines ArrivedAfterSentinel(const Lines& expected) {
        Show(u"http://sentinel.example/", u"last");
        Press();
        container.PumpUntil(
            [&] {
                const Lines lines = browser.Arrived();
                const auto arrived = [&](const std::string& address) {
                    return std::find(lines.begin(), lines.end(), address) != lines.end();
                };
                return arrived("http://sentinel.example/") && std::all_of(expected.begin(), expected.end(), arrived);
            },
            TimeBudget::Arrival());
        container.PumpUntil([] { return false; }, TimeBudget::Quiet());
        Lines lines = browser.Arrived();
        lines.erase(std::remove(lines.begin(), lines.end(), "http://sentinel.example/"), lines.end());
        return lines;
    }

    RecordingBrowser browser;
    TestContainer container{TestContainer::Mode::Windowed};
};

struct LinkCase {
    const char16_t* link;
    const char16_t* text;
    bool waiting;
    const char* arrives;  // null: nothing reaches the browser
};

TEST_F(Pointer, OnlyWebLinksReachTheBrowserExactlyAsGiven) {
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    const LinkCase cases[] = {
        {u"http://example.com/news/1", u"plain", false, "http://example.com/news/1"},
        {u"HTTPS://EXAMPLE.COM/NEWS", u"capitals", false, "https://example.com/NEWS"},
        {u"https://example.com/search?q=ticker&lang=en", u"query", false, "https://example.com/search?q=ticker&lang=en"},
        {u"http://example.com/x\" --new-window \"y", u"quotes", false, "http://example.com/x%22%20--new-window%20%22y"},
        {u"ftp://example.com/file", u"ftp", false, nullptr},
        {u"file:///C:/windows/win.ini", u"file", false, nullptr},
        {u"javascript:alert(1)", u"script", false, nullptr},
        {u"mailto:someone@example.com", u"mail", false, nullptr},
        {u"C:\\windows\\notepad.exe", u"path", false, nullptr},
        {u"\\\\server\\share\\run.exe", u"share", false, nullptr},
        {u"notepad.exe", u"program", false, nullptr},
        {u"httpd.exe", u"almost", false, nullptr},
        {u"", u"no link", false, nullptr},
        {u"", PlaceholderText, false, nullptr},
        {u"http://example.com/waiting", u"waiting", true, nullptr},
    };
    Lines expected;
    for (const LinkCase& c : cases) {
        Show(c.link, c.text);
        if (c.waiting) control->StartWaitBetweenMessages();
        Press();
        if (c.arrives != nullptr) expected.push_back(c.arrives);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ArrivedAfterSentinel(expected), expected);
}

// Wine's shell overflows its stack with a link of about 1,000 units: no link
// longer than the bound reaches it, and those up to it arrive whole. (Wine's
// browser launcher decodes escapes of unreserved characters such as %41, so
// the escapes here stand for reserved ones, which arrive as given.)
TEST_F(Pointer, LinksLongerThanTheShellTakesOpenNothing) {
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    const std::string head = "http://long.example/";
    const auto link = [&](size_t units, const std::string& fill) {
        std::string text = head;
        while (text.size() < units) text += fill;
        text.resize(units);
        return text;
    };
    struct Case {
        std::string link;
        std::string arrives;  // empty: nothing reaches the browser
    };
    const std::string spaced = link(MaxShellLinkUnits - 3, "a") + " ";
    const Case cases[] = {
        {link(MaxShellLinkUnits - 1, "b"), link(MaxShellLinkUnits - 1, "b")},
        {link(MaxShellLinkUnits, "c"), link(MaxShellLinkUnits, "c")},
        {link(MaxShellLinkUnits + 1, "d"), ""},
        {link(MaxShellLinkUnits, "%20"), link(MaxShellLinkUnits, "%20")},
        {link(MaxShellLinkUnits + 3, "%2F"), ""},
        {spaced, spaced.substr(0, spaced.size() - 1) + "%20"},
        {spaced + "e", ""},
        {link(984, "f"), ""},
        {link(2000, "g"), ""},
        {link(2000, "%3F"), ""},
        {link(33000, "h"), ""},
        {link(100 * 1024, "i"), ""},
        {link(100 * 1024, "%25"), ""},
    };
    Lines expected;
    for (const Case& c : cases) {
        const std::u16string wide(c.link.begin(), c.link.end());
        Show(wide.c_str(), u"long link");
        Press();
        if (!c.arrives.empty()) expected.push_back(c.arrives);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ArrivedAfterSentinel(expected), expected);
}

TEST_F(Pointer, ADoubleClickOpensOnceAndAPausedMessageStillOpens) {
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    Show(u"http://example.com/double", u"double");
    Press();
    container.Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 8));
    container.Send(WM_LBUTTONUP, 0, MAKELPARAM(40, 8));
    auto menu = As<IContextMenu>(IID_IContextMenu);
    CMINVOKECOMMANDINFO pause{};
    pause.cbSize = sizeof(pause);
    ASSERT_EQ(menu->InvokeCommand(&pause), S_OK);
    Show(u"http://example.com/paused", u"paused");
    Press();
    const Lines opened{"http://example.com/double", "http://example.com/paused"};
    EXPECT_EQ(ArrivedAfterSentinel(opened), opened);
}

struct CursorCase {
    const char* name;
    const char16_t* link;  // null: a web link longer than the shell takes
    bool waiting;
    bool hand;
};

std::u16string TooLongLink() {
    return u"http://long.example/" + std::u16string(MaxShellLinkUnits, u'a');
}

class Cursor : public GadgetFixture,
               public testing::WithParamInterface<std::tuple<TestContainer::Mode, CursorCase>> {};

// The hand over a message whose link a click opens, the class's arrow otherwise.
TEST_P(Cursor, IsTheHandOnlyOverALinkThatOpens) {
    const auto& [mode, c] = GetParam();
    TestContainer container(mode);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    Show(c.link == nullptr ? TooLongLink().c_str() : c.link, u"text");
    if (c.waiting) control->StartWaitBetweenMessages();
    SetCursor(nullptr);
    bool handled = false;
    const LRESULT result = container.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(container.ControlWindow()),
                                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), &handled);
    if (mode == TestContainer::Mode::Windowless) {
        EXPECT_EQ(handled, c.hand);
    }
    if (c.hand) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    } else if (mode == TestContainer::Mode::Windowed) {
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, Cursor,
    testing::Combine(testing::Values(TestContainer::Mode::Windowed, TestContainer::Mode::Windowless),
                     testing::Values(CursorCase{"web_link", u"http://example.com/", false, true},
                                     CursorCase{"file_link", u"file:///etc/passwd", false, false},
                                     CursorCase{"script_link", u"javascript:alert(1)", false, false},
                                     CursorCase{"too_long_link", nullptr, false, false},
                                     CursorCase{"no_link", u"", false, false},
                                     CursorCase{"waiting", u"http://example.com/", true, false})),
    [](const testing::TestParamInfo<std::tuple<TestContainer::Mode, CursorCase>>& info) {
        return std::string(std::get<0>(info.param) == TestContainer::Mode::Windowed ? "windowed_" : "windowless_") +
               std::get<1>(info.param).name;
    });

std::wstring MenuText(HMENU menu, UINT command) {
    wchar_t text[64] = L"";
    GetMenuStringW(menu, command, text, 64, MF_BYCOMMAND);
    return text;
}

TEST_F(GadgetFixture, TheMenuHoldsPauseWhichToggles) {
    auto menu = As<IContextMenu>(IID_IContextMenu);
    const MenuHandle popup(CreatePopupMenu());
    AppendMenuW(popup.Get(), MF_STRING, 7, L"Host's own");
    EXPECT_EQ(menu->QueryContextMenu(popup.Get(), 0, 100, 200, CMF_NORMAL), S_OK);
    ASSERT_EQ(GetMenuItemCount(popup.Get()), 2);
    EXPECT_EQ(GetMenuItemID(popup.Get(), 1), 100u);  // at the end, at the first identifier
    EXPECT_EQ(MenuText(popup.Get(), 100), L"Pause");
    EXPECT_EQ(GetMenuState(popup.Get(), 100, MF_BYCOMMAND) & MF_CHECKED, 0u);

    CMINVOKECOMMANDINFO command{};
    command.cbSize = sizeof(command);
    ASSERT_EQ(menu->InvokeCommand(&command), S_OK);
    EXPECT_TRUE(control->Paused());
    const MenuHandle paused(CreatePopupMenu());
    EXPECT_EQ(menu->QueryContextMenu(paused.Get(), 0, 40, 40, CMF_NORMAL), S_OK);
    EXPECT_NE(GetMenuState(paused.Get(), 40, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // A textual verb or another offset changes nothing.
    for (LPCSTR verb : {LPCSTR("Pause"), LPCSTR("open"), LPCSTR(MAKEINTRESOURCEA(1)), LPCSTR(MAKEINTRESOURCEA(100))}) {
        command.lpVerb = verb;
        EXPECT_EQ(menu->InvokeCommand(&command), S_OK);
        EXPECT_TRUE(control->Paused());
    }
    command.lpVerb = MAKEINTRESOURCEA(0);
    ASSERT_EQ(menu->InvokeCommand(&command), S_OK);
    EXPECT_FALSE(control->Paused());
    EXPECT_EQ(menu->InvokeCommand(nullptr), E_INVALIDARG);
    char name[32];
    EXPECT_EQ(menu->GetCommandString(0, GCS_VERBA, nullptr, name, 32), E_NOTIMPL);
}

}  // namespace

namespace {

// The keyboard in a real container: keys posted to the control's window as
// the system queues them, dispatched by the container's own loop.
class Keys : public Pointer {
protected:
    void SetUp() override {
        ASSERT_EQ(container.Site(gadget.Get()), S_OK);
        window = container.ControlWindow();
        ASSERT_NE(window, nullptr);
    }
    void Press(WPARAM key, UINT down = WM_KEYDOWN) {
        PostMessageW(window, down, key, 1);
        PostMessageW(window, down == WM_KEYDOWN ? WM_KEYUP : WM_SYSKEYUP, key, LPARAM(0xC0000001));
        container.PumpUntil([&] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) == 0; }, TimeBudget::Arrival());
    }
    // Shift held down as the thread's keyboard state says.
    void Shift(bool down) {
        BYTE keys[256];
        GetKeyboardState(keys);
        keys[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    // The strip moving by the control's own ticks, at the fastest speed.
    void Run() {
        const Bstr nowhere(L"http://127.0.0.1:9/ URL ");
        gadget->put_FeedURLs(nowhere.Get());
        gadget->put_SpeechSpeed(10);
        control->ApplySettings();
    }
    bool Moves() {
        const PixelCapture before = container.Capture();
        return container.PumpUntil([&] { return Differs(container.Capture(), before); }, TimeBudget::Arrival());
    }
    static bool Differs(const PixelCapture& a, const PixelCapture& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return true;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.At(x, y) != b.At(x, y)) return true;
        return false;
    }

    HWND window = nullptr;
};

TEST_F(Keys, AClickGivesTheStripTheKeyboard) {
    SetFocus(container.Window());
    ASSERT_NE(GetFocus(), window);
    Show(u"", u"no link");
    Pointer::Press();
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(Keys, SpacePausesAndResumesTheMovingText) {
    Run();
    Show(u"http://example.com/", u"A message long enough to stay on the strip while the keys are pressed");
    ASSERT_TRUE(Moves());
    Press(VK_SPACE);
    ASSERT_TRUE(control->Paused());
    const PixelCapture still = container.Capture();
    container.PumpUntil([] { return false; }, TimeBudget::Quiet());
    EXPECT_FALSE(Differs(container.Capture(), still));
    Press(VK_SPACE);
    EXPECT_FALSE(control->Paused());
    EXPECT_TRUE(Moves());
}

TEST_F(Keys, EnterOpensTheLinkUnderTheRulesOfAClick) {
    Show(u"http://example.com/entered", u"web");
    Press(VK_RETURN);
    Show(u"javascript:alert(1)", u"script");
    Press(VK_RETURN);
    Show(u"file:///C:/windows/win.ini", u"file");
    Press(VK_RETURN);
    Show(u"http://example.com/waiting", u"waiting");
    control->StartWaitBetweenMessages();
    Press(VK_RETURN);
    const Lines opened{"http://example.com/entered"};
    EXPECT_EQ(ArrivedAfterSentinel(opened), opened);
}

// Shift+F10 and the menu key ask the container for its menu once each, at
// the strip's lower left corner; other keys do not.
TEST_F(Keys, ShiftF10AndTheMenuKeyAskForTheMenuAtTheStrip) {
    POINT corner{0, 16};
    ClientToScreen(window, &corner);
    Press(u'A');
    EXPECT_TRUE(container.MenuRequests().empty());
    Shift(true);
    Press(VK_F10, WM_SYSKEYDOWN);
    Shift(false);
    Press(VK_APPS);
    ASSERT_EQ(container.MenuRequests().size(), 2u);
    for (const POINT& at : container.MenuRequests()) {
        EXPECT_EQ(at.x, corner.x);
        EXPECT_EQ(at.y, corner.y);
    }
    EXPECT_FALSE(control->Paused());
}

// A container that routes keys through TranslateAccelerator gets the strip's
// keys taken there; others, and those of other windows, come back.
TEST_F(Keys, TranslateAcceleratorTakesOnlyTheStripsKeys) {
    auto active = As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    MSG space{window, WM_KEYDOWN, VK_SPACE, 1, 0, {}};
    EXPECT_EQ(active->TranslateAccelerator(&space), S_OK);
    EXPECT_TRUE(control->Paused());
    MSG other = space;
    other.hwnd = container.Window();
    EXPECT_EQ(active->TranslateAccelerator(&other), S_FALSE);
    MSG letter{window, WM_KEYDOWN, 'A', 1, 0, {}};
    EXPECT_EQ(active->TranslateAccelerator(&letter), S_FALSE);
    MSG mouse{window, WM_LBUTTONDOWN, 0, 0, 0, {}};
    EXPECT_EQ(active->TranslateAccelerator(&mouse), S_FALSE);
    EXPECT_TRUE(control->Paused());
    EXPECT_EQ(active->TranslateAccelerator(nullptr), E_INVALIDARG);
}

}  // namespace

namespace {

std::vector<unsigned char> Saved(IPersistStreamInit* persist) {
    const ComPtr<IStream> stream = StreamOf({});
    EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    return BytesOf(stream.Get());
}

// Off in a new control, kept for the control's life only: the stream is the
// same either way. On, the pointer over the strip's window holds the text
// until the window hears that it left.
TEST_F(GadgetFixture, PauseWhilePointingIsOffByDefaultAndOutsideTheStream) {
    auto options = As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    auto persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(persist->InitNew(), S_OK);
    VARIANT_BOOL on = VARIANT_TRUE;
    ASSERT_EQ(options->get_PauseWhilePointing(&on), S_OK);
    EXPECT_EQ(on, VARIANT_FALSE);
    EXPECT_EQ(options->get_PauseWhilePointing(nullptr), E_POINTER);
    const auto off = Saved(persist.Get());
    ASSERT_EQ(options->put_PauseWhilePointing(VARIANT_TRUE), S_OK);
    ASSERT_EQ(options->get_PauseWhilePointing(&on), S_OK);
    EXPECT_EQ(on, VARIANT_TRUE);
    EXPECT_EQ(Saved(persist.Get()), off);

    TestContainer container(TestContainer::Mode::Windowed);
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    Show(u"", u"pointed at");
    container.Send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 8));
    EXPECT_TRUE(control->PointerOver());
    EXPECT_FALSE(control->Paused());
    container.Send(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(control->PointerOver());
}

// Without a window of its own the control hears of no leave: at each tick it
// looks whether the pointer still rests on its part of the container.
TEST_F(GadgetFixture, AWindowlessStripSeesThePointerLeaveAtTheNextTick) {
    auto options = As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    ASSERT_EQ(options->put_PauseWhilePointing(VARIANT_TRUE), S_OK);
    TestContainer container(TestContainer::Mode::Windowless, RECT{0, 0, 300, 16});
    ASSERT_EQ(container.Site(gadget.Get()), S_OK);
    // The pointer is looked up on the shared desktop: away from the top edge,
    // where other suites' strips stand on top, and above every other window.
    SetWindowPos(GetAncestor(container.Window(), GA_ROOT), HWND_TOPMOST, 200, 300, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    POINT inside{150, 8};
    ClientToScreen(container.Window(), &inside);
    ASSERT_TRUE(SetCursorPos(inside.x, inside.y));
    container.Send(WM_MOUSEMOVE, 0, MAKELPARAM(150, 8));
    ASSERT_TRUE(control->PointerOver());
    control->Tick();
    EXPECT_TRUE(control->PointerOver());
    SetCursorPos(inside.x, inside.y + 400);
    control->Tick();
    EXPECT_FALSE(control->PointerOver());
}

}  // namespace
