// The strip as a screen reader finds it: a client of our own asks the
// control's window for its object through oleacc, as assistive programs do,
// and hears of each message taken through a WinEvent hook.
#include "kit/Bstr.h"
#include "tests/support/TestContainer.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/GadgetFixture.h"
#include "platform/LocalOffset.h"
#include "platform/WideText.h"
#include "ticker/ComposedText.h"
#include <commctrl.h>
#include <oleacc.h>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

// Names the object itself, not one of its children, in the form IAccessible's methods take.
VARIANT Self() {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

// Sites the gadget in a windowed container, because a client reaches the accessible object through
// a window handle. A fatal failure in SetUp keeps the test body from running.
class Accessibility : public GadgetFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(container.Site(gadget.Get()), S_OK);
        window = container.ControlWindow();
        ASSERT_NE(window, nullptr);
    }
    // Asks the window anew on each call. A failure is recorded but does not end the test, so
    // callers check the pointer before they use it.
    ComPtr<IAccessible> Object() {
        ComPtr<IAccessible> object;
        EXPECT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             object.PutVoid()),
                  S_OK);
        return object;
    }
    // Reads one text property through a pointer to its getter. The HRESULT is not looked at, so
    // comparing with an empty text says nothing about the code returned.
    static std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), IAccessible* object) {
        Bstr text;
        (object->*get)(Self(), text.Put());
        return std::wstring(text.View());
    }
    static long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object) {
        VARIANT value;
        // Starts as VT_EMPTY, so a getter that reports success without writing a value fails the
        // type check below.
        VariantInit(&value);
        EXPECT_EQ((object->*get)(Self(), &value), S_OK);
        EXPECT_EQ(value.vt, VT_I4);
        return value.lVal;
    }

    TestContainer container{TestContainer::Mode::Windowed};
    HWND window = nullptr;
};

constexpr wchar_t LongText[] =
    L"A message far wider than the strip, of which only a part shows at any moment, but which is read out whole";

TEST_F(Accessibility, AClientReadsNameRoleStateAndDefaultActionOfEachMessage) {
    struct Case {
        const char16_t* link;
        const char16_t* text;
        long role;
        bool linked;
        const wchar_t* action;
    };
    const Case cases[] = {
        {u"http://example.com/1", reinterpret_cast<const char16_t*>(LongText), ROLE_SYSTEM_LINK, true, L"Open"},
        {u"", u"Connecting...", ROLE_SYSTEM_STATICTEXT, false, L""},
        // A link that a click would not open is no link here either.
        {u"javascript:alert(1)", u"script", ROLE_SYSTEM_STATICTEXT, false, L""},
        {u"file:///c:/windows/win.ini", u"file", ROLE_SYSTEM_STATICTEXT, false, L""},
    };
    for (const Case& c : cases) {
        Show(c.link, c.text);
        const ComPtr<IAccessible> object = Object();
        ASSERT_TRUE(object);
        EXPECT_EQ(Text(&IAccessible::get_accName, object.Get()), reinterpret_cast<const wchar_t*>(c.text));
        EXPECT_EQ(Number(&IAccessible::get_accRole, object.Get()), c.role);
        const long state = Number(&IAccessible::get_accState, object.Get());
        EXPECT_NE(state & STATE_SYSTEM_MARQUEED, 0);
        EXPECT_NE(state & STATE_SYSTEM_ANIMATED, 0);
        EXPECT_NE(state & STATE_SYSTEM_FOCUSABLE, 0);
        EXPECT_EQ((state & STATE_SYSTEM_LINKED) != 0, c.linked);
        EXPECT_EQ(Text(&IAccessible::get_accDefaultAction, object.Get()), c.action);
        EXPECT_EQ(Text(&IAccessible::get_accDescription, object.Get()), L"");
        long children = -1;
        EXPECT_EQ(object->get_accChildCount(&children), S_OK);
        EXPECT_EQ(children, 0);
        if (!c.linked) {
            EXPECT_EQ(object->accDoDefaultAction(Self()), DISP_E_MEMBERNOTFOUND);
        }
    }

    // Every direction there is leads nowhere; one that is not there is an error.
    const ComPtr<IAccessible> navigated = Object();
    for (const long direction : std::initializer_list<long>{NAVDIR_UP, NAVDIR_DOWN, NAVDIR_LEFT, NAVDIR_RIGHT, NAVDIR_NEXT, NAVDIR_PREVIOUS,
                                 NAVDIR_FIRSTCHILD, NAVDIR_LASTCHILD, NAVDIR_MIN, NAVDIR_MAX, -1, 100}) {
        VARIANT end;
        const bool known = direction > NAVDIR_MIN && direction < NAVDIR_MAX;
        EXPECT_EQ(navigated->accNavigate(direction, Self(), &end), known ? S_FALSE : E_INVALIDARG) << direction;
        EXPECT_EQ(end.vt, VT_EMPTY);
    }

    // Paused: still marqueed, no longer animated, and said so.
    Show(u"http://example.com/2", u"held");
    CMINVOKECOMMANDINFO pause{};
    pause.cbSize = sizeof(pause);
    ASSERT_EQ(control->InvokeCommand(&pause), S_OK);
    ASSERT_TRUE(control->Paused());
    const ComPtr<IAccessible> object = Object();
    const long state = Number(&IAccessible::get_accState, object.Get());
    EXPECT_NE(state & STATE_SYSTEM_MARQUEED, 0);
    EXPECT_EQ(state & STATE_SYSTEM_ANIMATED, 0);
    EXPECT_EQ(Text(&IAccessible::get_accDescription, object.Get()), L"Paused");

    // Where it stands, and a child that is not there.
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(object->accLocation(&left, &top, &width, &height, Self()), S_OK);
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(left, rect.left);
    EXPECT_EQ(width, rect.right - rect.left);
    EXPECT_EQ(height, 16);
    VARIANT child = Self();
    child.lVal = 1;
    Bstr name;
    EXPECT_EQ(object->get_accName(child, name.Put()), E_INVALIDARG);
}

TEST_F(Accessibility, AnObjectKeptAfterTheControlWentFailsCleanly) {
    // Fetched while the window still exists, then kept past Unsite() and the release of the
    // gadget, as a client may do. Its methods must answer with an error and not reach for the
    // control.
    const ComPtr<IAccessible> object = Object();
    ASSERT_TRUE(object);
    container.Unsite();
    gadget.Reset();
    control = nullptr;
    Bstr name;
    EXPECT_EQ(object->get_accName(Self(), name.Put()), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(object->accDoDefaultAction(Self()), CO_E_OBJNOTCONNECTED);
}

// Out of context, as a screen reader in another process hooks: the events
// arrive through this thread's messages.
class HeardEvents {
public:
    using Read = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    HeardEvents(HWND window, DWORD event, Read read) : window_(window), read_(read) {
        active_ = this;
        hook_ = SetWinEventHook(event, event, nullptr, Heard, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    ~HeardEvents() {
        UnhookWinEvent(hook_);
        active_ = nullptr;
    }
    bool Hooked() const { return hook_ != nullptr; }
    // What `read` gave for each event's object when the event was heard.
    std::vector<std::wstring> Texts;

private:
    static void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
        if (active_ == nullptr || window != active_->window_ || object != OBJID_CLIENT) return;
        ComPtr<IAccessible> accessible;
        VARIANT self;
        VariantInit(&self);
        if (AccessibleObjectFromEvent(window, object, child, accessible.Put(), &self) != S_OK) {
            active_->Texts.push_back(L"(no object)");
            return;
        }
        Bstr text;
        (accessible.Get()->*active_->read_)(self, text.Put());
        active_->Texts.push_back(std::wstring(text.View()));
    }
    static inline HeardEvents* active_ = nullptr;
    HWND window_;
    Read read_;
    HWINEVENTHOOK hook_ = nullptr;
};

TEST_F(Accessibility, AHookHearsOneNameChangePerMessageTaken) {
    HeardEvents heard(window, EVENT_OBJECT_NAMECHANGE, &IAccessible::get_accName);
    ASSERT_TRUE(heard.Hooked());
    const std::vector<std::wstring> texts = {L"First message", LongText, L"Third message"};
    for (size_t i = 0; i < texts.size(); ++i) {
        Show(u"http://example.com/", reinterpret_cast<const char16_t*>(texts[i].c_str()));
        ASSERT_TRUE(container.PumpUntil([&] { return heard.Texts.size() > i; }, TimeBudget::Arrival()));
    }
    // A notice that the scrolling message does not accept is no change.
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    Dispatch(WM_TICKER_NEXT);
    container.PumpUntil([] { return false; }, TimeBudget::Quiet());
    EXPECT_EQ(heard.Texts, texts);
}

// Space and the menu's "Pause" are one command, and a screen reader hears
// of it alike: one state change a toggle, the description telling which.
TEST_F(Accessibility, PauseByKeyOrByMenuTellsAHookOfTheChange) {
    Show(u"http://example.com/", u"held");
    auto active = As<IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Space",
         [&] {
             MSG space{window, WM_KEYDOWN, VK_SPACE, 1, 0, {}};
             EXPECT_EQ(active->TranslateAccelerator(&space), S_OK);
         }},
        {"the menu's Pause",
         [&] {
             CMINVOKECOMMANDINFO pause{};
             pause.cbSize = sizeof(pause);
             EXPECT_EQ(control->InvokeCommand(&pause), S_OK);
         }},
    };
    for (const auto& [way, toggle] : ways) {
        SCOPED_TRACE(way);
        HeardEvents heard(window, EVENT_OBJECT_STATECHANGE, &IAccessible::get_accDescription);
        ASSERT_TRUE(heard.Hooked());
        toggle();
        ASSERT_TRUE(control->Paused());
        ASSERT_TRUE(container.PumpUntil([&] { return heard.Texts.size() == 1; }, TimeBudget::Arrival()));
        toggle();
        ASSERT_FALSE(control->Paused());
        ASSERT_TRUE(container.PumpUntil([&] { return heard.Texts.size() == 2; }, TimeBudget::Arrival()));
        container.PumpUntil([] { return false; }, TimeBudget::Quiet());
        EXPECT_EQ(heard.Texts, (std::vector<std::wstring>{L"Paused", L""}));
    }
}

}  // namespace

namespace {

// A message read from a feed: the strip's text with the headline, the feed's
// name, the date and the link that a tooltip and a screen reader tell of it.
TEST_F(Accessibility, TheTooltipAndTheNameTellTheHeadlineFeedDateAndLink) {
    FeedMessage message;
    message.Link = SharedText(u"https://reader:secret@news.test/story");
    message.Text = SharedText(u"A paragraph about the story");
    message.Headline = SharedText(u"The whole headline");
    message.Source = SharedText(u"News Test");
    message.Date = 1331553600000;  // 12 Mar 2012 12:00 UTC
    if (!control->ReadyForNext()) control->StartWaitBetweenMessages();
    std::vector<FeedStatus> statuses;
    control->Reader()->Store().ReplaceMessages({message}, statuses);
    PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
    Dispatch(WM_TICKER_NEXT);
    ASSERT_EQ(control->CurrentMessage().Text.View(), u"A paragraph about the story");
    const std::wstring date(AsWide(DateText(message.Date, LocalOffsetMinutes(), true)));
    const ComPtr<IAccessible> object = Object();
    ASSERT_TRUE(object);
    EXPECT_EQ(Text(&IAccessible::get_accName, object.Get()),
              L"A paragraph about the story, The whole headline, News Test, " + date);

    // The pointer's first move makes the tooltip, which asks the strip for its text.
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(10, 8));
    // A popup's owner is the top-level window of the one it was made for.
    const HWND owner = GetAncestor(window, GA_ROOT);
    HWND tip = nullptr;
    while ((tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) != nullptr && GetWindow(tip, GW_OWNER) != owner) {
    }
    ASSERT_NE(tip, nullptr);
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(window);
    info.hdr.code = TTN_GETDISPINFOW;
    SendMessageW(window, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring(info.lpszText), L"The whole headline\r\nNews Test\r\n" + date + L"\r\nhttps://news.test/story");
}

}  // namespace
