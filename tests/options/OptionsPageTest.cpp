#include "kit/Module.h"
#include "options/PageLabels.h"
#include "options/TavrinoGadgetPropPage.h"
#include "platform/DisplayDpi.h"
#include "platform/WindowHandle.h"
#include "settings/FeedList.h"
#include "settings/ScrollSpeed.h"
#include "tests/options/DialogWatcher.h"
#include "tests/options/FailingAllocations.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "tests/options/PageStandIns.h"
#include "tests/support/ComApartment.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

// The suite sees the screen's DPI as a per-monitor aware host does.
[[maybe_unused]] static const bool DpiAware = DisplayDpi::BecomePerMonitorAware();

namespace {

using Calls = std::vector<std::string>;
using Texts = std::vector<std::wstring>;
// Notice lists read from left to right. Opening gives Dirty, Clean, an edit the page accepts adds
// one Dirty, and Apply adds another. So {Dirty, Clean, Dirty} means that the page saw no edit.
constexpr DWORD Dirty = PROPPAGESTATUS_DIRTY;
constexpr DWORD Clean = PROPPAGESTATUS_CLEAN;

const wchar_t StartFeeds[] = L"http://a.com URL http://b.org URL http://c.net URL ";

// A page with its site, a top-level window to hold it as a frame would, and
// stand-ins for the tickers it edits.
class OptionsPage : public testing::Test {
public:
    // The checks here and in Gadget are EXPECT, since the ASSERT macros return without a value and
    // so cannot stand in a constructor or in a function that returns something.
    OptionsPage() {
        host.Reset(CreateWindowExW(0, L"Static", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr,
                                   nullptr, nullptr));
        EXPECT_EQ(TavrinoGadgetPropPage::CreateInstance(nullptr, IID_IPropertyPage, page.PutVoid()), S_OK);
        EXPECT_EQ(PageSiteStandIn::CreateInstance(nullptr, IID_IPropertyPageSite, site.PutVoid()), S_OK);
        gadget = Gadget("gadget", StartFeeds, 30, 5, 3);
    }

    ComPtr<GadgetStandIn> Gadget(const char* name, const wchar_t* feeds, INT refresh, INT delay, INT speed) {
        ComPtr<GadgetStandIn> made;
        EXPECT_EQ(GadgetStandIn::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid()), S_OK);
        made->Name = name;
        made->Log = &log;
        made->Feeds = feeds;
        made->Refresh = refresh;
        made->Delay = delay;
        made->Speed = speed;
        return made;
    }

    // What a frame does before the user sees the page.
    void Open(std::vector<IUnknown*> objects) {
        // The page refuses a second site while it holds one, so a test that opens the page again
        // must first call Deactivate and then SetPageSite(nullptr).
        ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
        ASSERT_EQ(page->SetObjects(ULONG(objects.size()), objects.data()), S_OK);
        Activate();
    }
    void Open() { Open({gadget.Get()}); }
    // Called alone, this shows the page again with the site and objects it already holds, which is
    // how tests check what outlives a Deactivate.
    void Activate() {
        // The last two numbers are the right and bottom edges, so the page gets 401 by 314 pixels,
        // inside the 500 by 400 host.
        const RECT rect{10, 10, 411, 324};
        ASSERT_EQ(page->Activate(host.Get(), &rect, TRUE), S_OK);
        ASSERT_EQ(page->Show(SW_SHOW), S_OK);
    }

    HWND Window() const {
        // The page does not hand out its window, so it is looked for among the host's children by
        // the class name of dialogs. Null means that no page window exists, and tests use that to
        // see that Deactivate destroyed it.
        for (HWND child = GetWindow(host.Get(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[16] = L"";
            GetClassNameW(child, name, 16);
            if (std::wstring(name) == L"#32770") return child;
        }
        return nullptr;
    }
    HWND Item(int id) const { return GetDlgItem(Window(), id); }
    std::wstring TextOf(int id) const { return DialogWatcher::Text(Item(id)); }
    // Setting an edit box's text makes it notify its dialog just as typing does. That is why a
    // changed number box counts as an edit, while text in the URL box alone brings no notice.
    void SetText(int id, const wchar_t* text) const { SetDlgItemTextW(Window(), id, text); }
    // The click is sent, not posted, so the page's handler has finished by the time this returns,
    // and results can be checked at once.
    void Press(int id) const { SendMessageW(Item(id), BM_CLICK, 0, 0); }
    void Add(const wchar_t* url) const {
        SetText(IDC_FEED_URL, url);
        Press(IDC_ADD);
    }
    // Selection and caret are set apart because Remove looks at both: it needs a selected item,
    // but takes away the one at the caret. With items 0 and 1 selected and the caret on 1, only
    // b.org goes. Items already selected stay selected.
    void Select(std::initializer_list<int> items, int caret) const {
        for (int item : items) SendMessageW(Item(IDC_FEED_LIST), LB_SETSEL, TRUE, item);
        SendMessageW(Item(IDC_FEED_LIST), LB_SETCARETINDEX, caret, FALSE);
    }
    int Slider() const { return int(SendMessageW(Item(IDC_SPEED), TBM_GETPOS, 0, 0)); }
    Texts Items() const {
        Texts items;
        const HWND list = Item(IDC_FEED_LIST);
        // The text length leaves out the closing null, so the buffer gets one more unit, and the
        // resize then cuts it to the length actually copied. Without a page window the count is 0
        // and the result is empty.
        for (LRESULT i = 0, count = SendMessageW(list, LB_GETCOUNT, 0, 0); i < count; ++i) {
            std::wstring item(size_t(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
            item.resize(size_t(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
            items.push_back(item);
        }
        return items;
    }
    // The three puts in the order the page makes them; the log is compared as a sequence, so the
    // order here matters.
    static Calls Numbers(const std::string& name, INT refresh, INT delay, INT speed) {
        return {name + " put FeedRefreshRate " + std::to_string(refresh),
                name + " put DelayBetweenFeeds " + std::to_string(delay),
                name + " put SpeechSpeed " + std::to_string(speed)};
    }
    // An empty feeds string means that no FeedURLs put is expected at all, which is right when the
    // list was not changed. A case that expects an empty list to be written must spell out its
    // calls, as remove_everything does.
    static Calls Applied(const std::string& feeds, INT refresh, INT delay, INT speed) {
        Calls calls;
        if (!feeds.empty()) calls.push_back("gadget put FeedURLs " + feeds);
        for (std::string& call : Numbers("gadget", refresh, delay, speed)) calls.push_back(std::move(call));
        return calls;
    }

    ComApartment apartment;
    MessageBoxReader boxes;
    WindowHandle host;
    Calls log;
    ComPtr<IPropertyPage> page;
    ComPtr<PageSiteStandIn> site;
    ComPtr<GadgetStandIn> gadget;
};

// What the user does on the page, and all that follows from it: the list,
// the messages and where the focus goes after them, the calls that Apply
// makes on the ticker, and every notice the site hears from the page's
// activation to the end of the Apply.
struct EditCase {
    const char* name;
    std::function<void(OptionsPage&)> edit;
    // Compared after the edit and before Apply.
    Texts items;
    Texts messages;
    // 0 leaves the focus unchecked.
    int focus;  // the control with the focus after the last message
    Calls applied;
    std::vector<DWORD> notices;
    // From here on the fields have defaults that match the fixture's ticker. They are filled by
    // position, so a case that sets refresh or delay must also give speed and feeds.
    INT speed = 3;  // the ticker's SpeechSpeed, read when the page opens
    const wchar_t* feeds = StartFeeds;
    INT refresh = 30;
    INT delay = 5;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class EditingThePage : public OptionsPage, public testing::WithParamInterface<EditCase> {};

TEST_P(EditingThePage, ShowsAndAppliesWhatTheUserDid) {
    const EditCase& c = GetParam();
    // The ticker must be changed before Open, because the page reads it on activation.
    gadget->Feeds = c.feeds;
    gadget->Speed = c.speed;
    gadget->Refresh = c.refresh;
    gadget->Delay = c.delay;
    Open();
    // Drops the get calls made while opening. The site's notices are kept, so each expected notice
    // list starts with the two from opening.
    log.clear();
    c.edit(*this);
    EXPECT_EQ(Items(), c.items);
    Texts messages;
    for (const SeenMessageBox& box : boxes.Seen) {
        messages.push_back(box.Text);
        EXPECT_EQ(box.Caption, L"Tavrino");
        EXPECT_TRUE(box.OkOnly);
        // The messages belong to the host, the window the page was activated in, and not to the
        // page's own dialog.
        EXPECT_EQ(box.Owner, host.Get());
    }
    EXPECT_EQ(messages, c.messages);
    if (c.focus != 0) {
        EXPECT_EQ(GetFocus(), Item(c.focus));
    }
    // Apply comes after the checks of items, messages and focus, so that those show the edit's
    // effect alone.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log, c.applied);
    EXPECT_EQ(site->Notices, c.notices);
    EXPECT_EQ(page->IsPageDirty(), S_OK);
}

const Texts Start = {L"http://a.com", L"http://b.org", L"http://c.net"};
const std::string StartList = "http://a.com URL http://b.org URL http://c.net URL ";
const char PleaseEnter[] = "Please enter RSS feed URL to add";

// Types a text in the box and presses Add: the box is empty after an item
// went in, and keeps what was typed when the page refused it.
std::function<void(OptionsPage&)> Typing(const wchar_t* typed, const wchar_t* left) {
    return [typed, left](OptionsPage& p) {
        p.Add(typed);
        EXPECT_EQ(p.TextOf(IDC_FEED_URL), left);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditingThePage,
    testing::Values(
        EditCase{"add_trims_blanks", Typing(L" \t a.b  ", L""),
                 {L"http://a.com", L"http://b.org", L"http://c.net", L"https://a.b"}, {}, 0,
                 OptionsPage::Applied(StartList + "https://a.b URL ", 30, 5, 3), {Dirty, Clean, Dirty, Dirty}},
        EditCase{"add_with_the_point_first", Typing(L".ab", L""),
                 {L"http://a.com", L"http://b.org", L"http://c.net", L"https://.ab"}, {}, 0,
                 OptionsPage::Applied(StartList + "https://.ab URL ", 30, 5, 3), {Dirty, Clean, Dirty, Dirty}},
        // An address typed without a scheme is a web address, and the list says so.
        EditCase{"add_without_a_scheme", Typing(L"www.theguardian.com/uk/rss", L""),
                 {L"http://a.com", L"http://b.org", L"http://c.net", L"https://www.theguardian.com/uk/rss"}, {}, 0,
                 OptionsPage::Applied(StartList + "https://www.theguardian.com/uk/rss URL ", 30, 5, 3),
                 {Dirty, Clean, Dirty, Dirty}},
        EditCase{"add_a_host_and_port", Typing(L"localhost:8080/feed.xml", L""),
                 {L"http://a.com", L"http://b.org", L"http://c.net", L"https://localhost:8080/feed.xml"}, {}, 0,
                 OptionsPage::Applied(StartList + "https://localhost:8080/feed.xml URL ", 30, 5, 3),
                 {Dirty, Clean, Dirty, Dirty}},
        EditCase{"add_too_short", Typing(L"ab", L"ab"), Start, {L"Please enter valid RSS feed URL to add"},
                 IDC_FEED_URL, OptionsPage::Applied("", 30, 5, 3), {Dirty, Clean, Dirty}},
        EditCase{"add_without_a_point", Typing(L"abc", L"abc"), Start, {L"Please enter valid RSS feed URL to add"},
                 IDC_FEED_URL, OptionsPage::Applied("", 30, 5, 3), {Dirty, Clean, Dirty}},
        EditCase{"add_blanks_only", Typing(L" \t  ", L" \t  "), Start, {L"Please enter RSS feed URL to add"},
                 IDC_FEED_URL, OptionsPage::Applied("", 30, 5, 3), {Dirty, Clean, Dirty}},
        EditCase{"add_a_duplicate", Typing(L"http://a.com", L""),
                 {L"http://a.com", L"http://b.org", L"http://c.net", L"http://a.com"}, {}, 0,
                 OptionsPage::Applied(StartList + "http://a.com URL ", 30, 5, 3), {Dirty, Clean, Dirty, Dirty}},
        EditCase{"remove_the_selected", [](OptionsPage& p) { p.Select({2}, 2), p.Press(IDC_REMOVE); },
                 {L"http://a.com", L"http://b.org"}, {}, 0,
                 OptionsPage::Applied("http://a.com URL http://b.org URL ", 30, 5, 3),
                 {Dirty, Clean, Dirty, Dirty}},
        EditCase{"remove_only_the_current_of_several", [](OptionsPage& p) { p.Select({0, 1}, 1), p.Press(IDC_REMOVE); },
                 {L"http://a.com", L"http://c.net"}, {}, 0,
                 OptionsPage::Applied("http://a.com URL http://c.net URL ", 30, 5, 3),
                 {Dirty, Clean, Dirty, Dirty}},
        // The list names its first item as current although the user chose none.
        EditCase{"remove_with_nothing_selected", [](OptionsPage& p) { p.Press(IDC_REMOVE); }, Start,
                 {L"Please select RSS feed URL to remove"}, IDC_FEED_LIST, OptionsPage::Applied("", 30, 5, 3),
                 {Dirty, Clean, Dirty}},
        EditCase{"remove_from_an_empty_list", [](OptionsPage& p) { p.Press(IDC_REMOVE); }, {},
                 {L"Please select RSS feed URL to remove"}, IDC_FEED_LIST, OptionsPage::Applied("", 30, 5, 3),
                 {Dirty, Clean, Dirty}, 3, L""},
        EditCase{"remove_everything", [](OptionsPage& p) { p.Select({0}, 0), p.Press(IDC_REMOVE); }, {}, {}, 0,
                 Calls{"gadget put FeedURLs ", "gadget put FeedRefreshRate 30", "gadget put DelayBetweenFeeds 5",
                       "gadget put SpeechSpeed 3"},
                 {Dirty, Clean, Dirty, Dirty}, 3, L"a.com"},
        EditCase{"apply_without_a_list_change", [](OptionsPage&) {}, Start, {}, 0, OptionsPage::Applied("", 30, 5, 3),
                 {Dirty, Clean, Dirty}},
        EditCase{"an_empty_reload_box", [](OptionsPage& p) { p.SetText(IDC_RELOAD_MINUTES, L""); }, Start, {}, 0,
                 OptionsPage::Applied("", 0, 5, 3), {Dirty, Clean, Dirty, Dirty}},
        EditCase{"speed_above_the_range",
                 [](OptionsPage& p) { EXPECT_EQ(p.Slider(), 10); }, Start, {}, 0, OptionsPage::Applied("", 30, 5, 10),
                 {Dirty, Clean, Dirty}, 15},
        EditCase{"negative_numbers_read_back_as_themselves",
                 [](OptionsPage& p) {
                     EXPECT_EQ(p.TextOf(IDC_RELOAD_MINUTES), L"-1");
                     EXPECT_EQ(p.TextOf(IDC_WAIT_SECONDS), L"-7");
                 },
                 Start, {}, 0, OptionsPage::Applied("", -1, -7, -10), {Dirty, Clean, Dirty}, -10, StartFeeds, -1, -7},
        EditCase{"the_wait_box_marks_the_page_dirty", [](OptionsPage& p) { p.SetText(IDC_WAIT_SECONDS, L"9"); }, Start,
                 {}, 0, OptionsPage::Applied("", 30, 9, 3), {Dirty, Clean, Dirty, Dirty}},
        EditCase{"moving_the_slider_marks_the_page_dirty",
                 [](OptionsPage& p) {
                     // A click that leaves the slider where it was is no edit.
                     SendMessageW(p.Window(), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(p.Item(IDC_SPEED)));
                     EXPECT_TRUE(p.site->Notices.size() == 2);
                     SendMessageW(p.Item(IDC_SPEED), WM_KEYDOWN, VK_LEFT, 0);
                     SendMessageW(p.Item(IDC_SPEED), WM_KEYUP, VK_LEFT, 0);
                 },
                 Start, {}, 0, OptionsPage::Applied("", 30, 5, 2), {Dirty, Clean, Dirty, Dirty}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST_F(OptionsPage, ReadsTheFirstObjectOnceAndIsCleanUntilApplied) {
    ComPtr<GadgetStandIn> second = Gadget("second", L"x.y URL ", 1, 2, 4);
    Open({gadget.Get(), second.Get()});
    EXPECT_EQ(log, (Calls{"gadget get FeedURLs", "gadget get FeedRefreshRate", "gadget get DelayBetweenFeeds",
                          "gadget get SpeechSpeed"}));
    EXPECT_EQ(Items(), Start);
    EXPECT_EQ(TextOf(IDC_RELOAD_MINUTES), L"30");
    EXPECT_EQ(TextOf(IDC_WAIT_SECONDS), L"5");
    EXPECT_EQ(Slider(), 3);
    // Filling box 201 made the page dirty for a moment.
    EXPECT_EQ(site->Notices, (std::vector<DWORD>{Dirty, Clean}));
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    log.clear();
    Add(L"d.info");
    EXPECT_EQ(page->Apply(), S_OK);
    Calls expected = {"gadget put FeedURLs " + StartList + "https://d.info URL "};
    for (std::string& call : Numbers("gadget", 30, 5, 3)) expected.push_back(call);
    expected.push_back("second put FeedURLs " + StartList + "https://d.info URL ");
    for (std::string& call : Numbers("second", 30, 5, 3)) expected.push_back(call);
    EXPECT_EQ(log, expected);
    // Every Apply reports the page dirty, with or without an edit.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(site->Notices, (std::vector<DWORD>{Dirty, Clean, Dirty, Dirty, Dirty}));
}

// The thumb stands where the speed is on the slider's range of -10 to 10.
TEST_F(OptionsPage, PlacesTheSliderAtTheSpeed) {
    for (INT speed : {-10, -3, 0, 7, 10, 15}) {
        gadget->Speed = speed;
        Open();
        RECT thumb{}, channel{};
        SendMessageW(Item(IDC_SPEED), TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
        SendMessageW(Item(IDC_SPEED), TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
        const int shown = std::clamp(speed, -10, 10);
        const int expected = channel.left + MulDiv(channel.right - channel.left, shown + 10, 20);
        EXPECT_NEAR((thumb.left + thumb.right) / 2, expected, thumb.right - thumb.left) << speed;
        EXPECT_EQ(Slider(), shown);
        // Its ends and the speed it stands at, in pixels per second; a key
        // that moves it moves the speed shown.
        EXPECT_EQ(TextOf(IDC_SPEED_SLOWEST), L"11 px/s");
        EXPECT_EQ(TextOf(IDC_SPEED_FASTEST), L"100 px/s");
        EXPECT_EQ(TextOf(IDC_SPEED_SHOWN), std::to_wstring(PixelsPerSecond(shown)) + L" pixels per second") << speed;
        SendMessageW(Item(IDC_SPEED), WM_KEYDOWN, VK_LEFT, 0);
        SendMessageW(Item(IDC_SPEED), WM_KEYUP, VK_LEFT, 0);
        EXPECT_EQ(TextOf(IDC_SPEED_SHOWN), std::to_wstring(PixelsPerSecond(Slider())) + L" pixels per second") << speed;
        ASSERT_EQ(page->Deactivate(), S_OK);
        ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
    }
}

// What lasts is the mark that the list was changed, not the changed list itself.
TEST_F(OptionsPage, KeepsAListChangeThroughDeactivateAndActivate) {
    Open();
    Add(L"d.info");
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(Window(), nullptr);
    Activate();
    // Filled again from the ticker, which has not heard of the change, and clean.
    EXPECT_EQ(Items(), Start);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    log.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    // The list is written although it equals the ticker's again and the page is clean. Without the
    // earlier Add, Applied("", 30, 5, 3) would be expected here.
    EXPECT_EQ(log, Applied(StartList, 30, 5, 3));
}


// The page's Add and Apply take no list that the ticker would refuse: a
// message says why, and nothing reaches the ticker.
TEST_F(OptionsPage, TakesNoFeedListTheTickerWouldRefuse) {
    const std::wstring TooLong =
        L"The feed list is too long: all its URLs together may hold at most 524287 characters. Please remove some feeds";
    // One address fills the list up to 20 units under the limit, its separator included.
    const std::wstring first = L"http://a.example/" + std::wstring(MaxFeedListUnits - 20 - 5 - 17, L'a');
    const std::wstring feeds = first + L" URL ";
    gadget->Feeds = feeds;
    Open();
    const auto url = [](size_t units) { return L"http://b." + std::wstring(units - 9, L'b'); };
    // Each URL with its separator: 14 + 5 units leave the list one short of
    // the limit, 15 + 5 fill it, 16 + 5 go past it.
    Add(url(14).c_str());
    EXPECT_EQ(Items().size(), 2u);
    Select({1}, 1);
    Press(IDC_REMOVE);
    Add(url(16).c_str());
    EXPECT_EQ(Items().size(), 1u);
    EXPECT_EQ(TextOf(IDC_FEED_URL), url(16));
    EXPECT_EQ(GetFocus(), Item(IDC_FEED_URL));
    Add(url(15).c_str());
    EXPECT_EQ(Items(), (Texts{first, url(15)}));
    Texts messages;
    for (const SeenMessageBox& box : boxes.Seen) messages.push_back(box.Text);
    EXPECT_EQ(messages, Texts{TooLong});
    log.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].size(), std::string("gadget put FeedURLs ").size() + MaxFeedListUnits);

    // A list that only grew past the limit when the page was filled again
    // from a ticker (whose list need not end in a separator) is not applied.
    ASSERT_EQ(page->Deactivate(), S_OK);
    const std::wstring full = std::wstring(MaxFeedListUnits - 8, L'c') + L" URL d.e";
    gadget->Feeds = full;
    Activate();
    log.clear();
    boxes.Seen.clear();
    EXPECT_EQ(page->Apply(), E_INVALIDARG);
    EXPECT_TRUE(log.empty());
    ASSERT_EQ(boxes.Seen.size(), 1u);
    EXPECT_EQ(boxes.Seen[0].Text, TooLong);
    EXPECT_EQ(GetFocus(), Item(IDC_FEED_LIST));
}

int ScreenDpi() {
    MemoryDcHandle dc(CreateCompatibleDC(nullptr));
    return GetDeviceCaps(dc.Get(), LOGPIXELSY);
}

// One control of the page as the dialog manager made it.
struct Row {
    // -1 is the identifier of the labels and group boxes, which no code looks up.
    int id;
    const wchar_t* kind;
    const wchar_t* text;
    // The right and bottom fields hold width and height here, so that EqualRect can compare all
    // four numbers in one call.
    RECT units;  // left, top, width, height in dialog units
    DWORD styles;      // bits that must be set
    // With type 0 the mask names bits that must be clear, such as ES_NUMBER on the URL box or
    // LBS_SORT on the list. A mask of 0 checks nothing.
    DWORD typeMask;    // the style's kind field, and what it holds
    DWORD type;
    bool border;
};

constexpr DWORD Number = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
const Row Rows[] = {
    {IDC_RELOAD_MINUTES, L"Edit", L"", {84, 17, 37, 13}, Number, 0, 0, true},
    {IDC_FEED_URL, L"Edit", L"", {10, 46, 154, 14}, ES_AUTOHSCROLL | WS_TABSTOP, ES_NUMBER, 0, true},
    {IDC_ADD, L"Button", L"&Add", {172, 46, 50, 14}, WS_TABSTOP, BS_TYPEMASK, BS_DEFPUSHBUTTON, false},
    {IDC_FEED_LIST, L"ListBox", L"", {10, 65, 153, 55},
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_TABSTOP, LBS_SORT, 0, true},
    {IDC_REMOVE, L"Button", L" &Remove", {172, 65, 50, 14}, WS_TABSTOP, BS_TYPEMASK, BS_PUSHBUTTON, false},
    {IDC_SPEED, L"msctls_trackbar32", L"", {38, 147, 181, 20}, TBS_AUTOTICKS | TBS_TOP | TBS_TOOLTIPS | WS_TABSTOP,
     TBS_VERT, 0, false},
    {IDC_WAIT_SECONDS, L"Edit", L"", {44, 182, 37, 13}, Number, 0, 0, true},
    {-1, L"Static", L"Reload feeds every ", {8, 20, 65, 8}, WS_GROUP, SS_TYPEMASK, SS_RIGHT, false},
    {-1, L"Static", L"minutes", {126, 20, 25, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {-1, L"Button", L"RSS", {0, 0, 229, 131}, 0, BS_TYPEMASK, BS_GROUPBOX, false},
    {-1, L"Static", L"Feeds to subscribe:", {10, 35, 91, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {-1, L"Button", L"Appearance", {0, 133, 229, 70}, 0, BS_TYPEMASK, BS_GROUPBOX, false},
    {-1, L"Static", L"Speed:", {10, 154, 25, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {-1, L"Static", L"Wait ", {13, 184, 18, 8}, WS_GROUP, SS_TYPEMASK, SS_RIGHT, false},
    {-1, L"Static", L"seconds before starting next message", {84, 184, 120, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {-1, L"Button", L"Messages", {0, 205, 229, 81}, 0, BS_TYPEMASK, BS_GROUPBOX, false},
    {-1, L"Static", L"S&how:", {10, 219, 25, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {IDC_SHOWS, L"ComboBox", L"", {38, 217, 126, 13}, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 0, false},
    {IDC_SOURCE_AND_AGE, L"Button", L"Feed's name and the item's a&ge first", {10, 233, 200, 10}, WS_TABSTOP,
     BS_TYPEMASK, BS_AUTOCHECKBOX, false},
    {IDC_NEWEST_FIRST, L"Button", L"&Newest first, at most", {10, 246, 86, 10}, WS_TABSTOP, BS_TYPEMASK,
     BS_AUTOCHECKBOX, false},
    {IDC_RUN_PER_FEED, L"Edit", L"", {98, 244, 24, 13}, Number, 0, 0, true},
    {-1, L"Static", L"of one feed in a row", {126, 247, 90, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {IDC_HIDE_OLDER, L"Button", L"H&ide items older than", {10, 260, 86, 10}, WS_TABSTOP, BS_TYPEMASK,
     BS_AUTOCHECKBOX, false},
    {IDC_MAX_AGE_DAYS, L"Edit", L"", {98, 258, 24, 13}, Number, 0, 0, true},
    {-1, L"Static", L"days", {126, 261, 30, 8}, WS_GROUP, SS_TYPEMASK, SS_LEFT, false},
    {IDC_CONTINUOUS, L"Button", L"One message right after another (&continuous)", {10, 273, 200, 10}, WS_TABSTOP,
     BS_TYPEMASK, BS_AUTOCHECKBOX, false},
    {IDC_SPEED_SLOWEST, L"Static", L"11 px/s", {38, 168, 48, 8}, WS_GROUP | SS_NOPREFIX, SS_TYPEMASK, SS_LEFT, false},
    {IDC_SPEED_SHOWN, L"Static", L"20 pixels per second", {89, 168, 80, 8}, WS_GROUP | SS_NOPREFIX, SS_TYPEMASK, SS_CENTER, false},
    {IDC_SPEED_FASTEST, L"Static", L"100 px/s", {172, 168, 47, 8}, WS_GROUP | SS_NOPREFIX, SS_TYPEMASK, SS_RIGHT, false},
};

TEST_F(OptionsPage, MadeFromItsTemplateInTabOrder) {
    // A ticker that answers nothing leaves the template's texts in the boxes.
    ComPtr<MuteObject> mute;
    ASSERT_EQ(MuteObject::CreateInstance(nullptr, IID_IPersist, mute.PutVoid()), S_OK);
    Open({mute.Get()});
    const HWND window = Window();
    ASSERT_NE(window, nullptr);
    // The list shows its scroll bar once it holds more than it can show.
    for (int i = 0; i < 20; ++i) SendMessageW(Item(IDC_FEED_LIST), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"x.y"));
    const auto style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | DS_SETFONT), DWORD(WS_CHILD | DS_SETFONT));
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME), 0u);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_EQ(std::wstring(font.lfFaceName), L"MS Sans Serif");
    EXPECT_EQ(font.lfHeight, -MulDiv(8, ScreenDpi(), 72));
    // The page's own dialog units, to read the positions back in.
    RECT base{0, 0, 4, 8};
    MapDialogRect(window, &base);
    size_t index = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        ASSERT_LT(index, std::size(Rows));
        const Row& row = Rows[index];
        SCOPED_TRACE(testing::Message() << "row " << index + 1);
        wchar_t kind[64] = L"";
        GetClassNameW(child, kind, 64);
        EXPECT_EQ(_wcsicmp(kind, row.kind), 0) << GadgetStandIn::Narrow(kind);
        EXPECT_EQ(GetDlgCtrlID(child), row.id);
        EXPECT_EQ(DialogWatcher::Text(child), row.text);
        const auto styles = DWORD(GetWindowLongPtrW(child, GWL_STYLE));
        const auto extended = DWORD(GetWindowLongPtrW(child, GWL_EXSTYLE));
        EXPECT_EQ(styles & (row.styles | WS_CHILD | WS_VISIBLE), row.styles | WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(styles & row.typeMask, row.type);
        // The dialog manager may draw a border as a client edge.
        EXPECT_EQ((styles & WS_BORDER) != 0 || (extended & WS_EX_CLIENTEDGE) != 0, row.border);
        if (!(row.styles & WS_TABSTOP)) {
            EXPECT_EQ(styles & WS_TABSTOP, 0u);
        }
        RECT place{};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
        const RECT units{MulDiv(place.left, 4, base.right), MulDiv(place.top, 8, base.bottom),
                         MulDiv(place.right - place.left, 4, base.right), MulDiv(place.bottom - place.top, 8, base.bottom)};
        // A label may have grown beside its place to hold its text; nothing else moves.
        const bool label = PageLabels::IsLabel(child);
        // A drop-down list is as high as the system makes its field for the font.
        const bool list = _wcsicmp(kind, L"ComboBox") == 0;
        const bool placed = label  ? units.top == row.units.top && units.bottom == row.units.bottom &&
                                         units.left <= row.units.left &&
                                         units.left + units.right >= row.units.left + row.units.right
                            : list ? units.left == row.units.left && units.top == row.units.top &&
                                         units.right == row.units.right
                                   : EqualRect(&units, &row.units) != FALSE;
        EXPECT_TRUE(placed) << units.left << ", " << units.top << ", " << units.right << ", " << units.bottom;
    }
    EXPECT_EQ(index, std::size(Rows));
    // Tab goes round the seven boxes and buttons in template order, and the
    // dialog manager gave none of them the focus.
    EXPECT_NE(GetParent(GetFocus()), window);
    std::vector<int> order;
    HWND stop = Item(IDC_RELOAD_MINUTES);
    do {
        order.push_back(GetDlgCtrlID(stop));
        stop = GetNextDlgTabItem(window, stop, FALSE);
    } while (stop != Item(IDC_RELOAD_MINUTES) && order.size() < 20);
    EXPECT_EQ(order, (std::vector<int>{201, 208, 204, 209, 206, 205, 207, 210, 211, 212, 213, 214, 215, 216}));
}


// The size of 229 x 286 dialog units in a font, measured as dialog base
// units are: the average width of the 52 letters, and the font's height.
SIZE TemplateSizeIn(const wchar_t* face, int points) {
    MemoryDcHandle dc(CreateCompatibleDC(nullptr));
    FontHandle font(CreateFontW(-MulDiv(points, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72), 0, 0, 0,
                                             FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face));
    const HGDIOBJ old = SelectObject(dc.Get(), font.Get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.Get(), &metrics);
    SIZE letters{};
    GetTextExtentPoint32W(dc.Get(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    SelectObject(dc.Get(), old);
    const int width = (letters.cx / 26 + 1) / 2;
    return {MulDiv(229, width, 4), MulDiv(286, metrics.tmHeight, 8)};
}

// Whatever the screen's DPI (this suite also runs at 144 and 192 DPI, from
// the host's program suite), each label holds its whole text and overlaps
// no other control.
TEST_F(OptionsPage, EveryLabelHoldsItsText) {
    Open();
    const HWND window = Window();
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) children.push_back(child);
    int labels = 0;
    for (const HWND label : children) {
        if (!PageLabels::IsLabel(label)) continue;
        ++labels;
        const std::wstring text = DialogWatcher::Text(label);
        RECT client{}, place{};
        GetClientRect(label, &client);
        EXPECT_LE(PageLabels::TextWidth(label), client.right) << GadgetStandIn::Narrow(text.c_str()) << " at " << ScreenDpi();
        GetWindowRect(label, &place);
        for (const HWND other : children) {
            wchar_t kind[16] = L"";
            GetClassNameW(other, kind, 16);
            const bool box = (GetWindowLongPtrW(other, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && _wcsicmp(kind, L"Button") == 0;
            if (other == label || box) continue;
            RECT beside{}, both{};
            GetWindowRect(other, &beside);
            EXPECT_FALSE(IntersectRect(&both, &place, &beside)) << GadgetStandIn::Narrow(text.c_str());
        }
    }
    EXPECT_EQ(labels, 12);
}

TEST_F(OptionsPage, AnswersThePropertyPageProtocol) {
    // Taken as a difference, since the fixture's own objects may already count. The inner block
    // releases its page, after which the count must be back where it was.
    const LONG locks = Module::LockCount();
    {
        ComPtr<IPropertyPage> another;
        ASSERT_EQ(TavrinoGadgetPropPage::CreateInstance(nullptr, IID_IPropertyPage, another.PutVoid()), S_OK);
        EXPECT_EQ(Module::LockCount(), locks + 1);
        ComPtr<IUnknown> other;
        EXPECT_EQ(another.As(IID_IUnknown, other), S_OK);
        for (const IID& iid : {IID_IPropertyPage2, IID_IDispatch, IID_IPersist, IID_IPropertyPageSite})
            EXPECT_EQ(another.As(iid, other), E_NOINTERFACE);
    }
    EXPECT_EQ(Module::LockCount(), locks);

    PROPPAGEINFO info{};
    EXPECT_EQ(page->GetPageInfo(nullptr), E_POINTER);
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(info.cb, sizeof(info));
    EXPECT_EQ(std::wstring(info.pszTitle), L"Tavrino Settings");
    // GetPageInfo hands the title over to its caller, who frees it.
    CoTaskMemFree(info.pszTitle);
    // The expected size is measured in MS Shell Dlg at 8 points, while the window itself reports
    // MS Sans Serif as its font, so the two face names must not be merged.
    const SIZE sheet = TemplateSizeIn(L"MS Shell Dlg", 8);
    EXPECT_EQ(info.size.cx, sheet.cx);
    EXPECT_EQ(info.size.cy, sheet.cy);
    EXPECT_EQ(info.pszHelpFile, nullptr);
    EXPECT_EQ(info.pszDocString, nullptr);
    EXPECT_EQ(info.dwHelpContext, 0u);
    EXPECT_EQ(page->Help(L"C:\\"), E_NOTIMPL);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    const RECT moved{20, 30, 320, 230};
    // Without a window there is nothing to show or move, and the page says so instead of quietly
    // succeeding.
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
    EXPECT_EQ(page->Move(&moved), E_UNEXPECTED);
    EXPECT_EQ(page->SetPageSite(site.Get()), S_OK);
    EXPECT_EQ(page->SetPageSite(site.Get()), E_UNEXPECTED);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    // Clearing the site may be repeated. It must end up cleared here, because Open sets it again
    // and would otherwise be refused.
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
    // The missing rectangle is refused before any window is made, as the next check shows.
    EXPECT_EQ(page->Activate(host.Get(), nullptr, TRUE), E_POINTER);
    EXPECT_EQ(Window(), nullptr);
    Open();
    EXPECT_EQ(page->Move(nullptr), E_POINTER);
    EXPECT_EQ(page->Move(&moved), S_OK);
    RECT place{};
    GetWindowRect(Window(), &place);
    MapWindowPoints(nullptr, host.Get(), reinterpret_cast<POINT*>(&place), 2);
    // The rectangle given to Move is in the host's client coordinates and gives edges, not a size:
    // the page becomes 300 by 200 pixels.
    EXPECT_TRUE(EqualRect(&place, &moved));
    EXPECT_EQ(page->Show(SW_HIDE), S_OK);
    EXPECT_FALSE(IsWindowVisible(Window()));
    EXPECT_EQ(page->Show(SW_SHOW), S_OK);

    // Keyboard and mouse messages of the page's controls go to its dialog handling.
    EXPECT_EQ(page->TranslateAccelerator(nullptr), E_POINTER);
    // Tab moves on from the control that has the focus, so the focus must be inside the page
    // first.
    SetFocus(Item(IDC_RELOAD_MINUTES));
    MSG tab{Item(IDC_RELOAD_MINUTES), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_EQ(page->TranslateAccelerator(&tab), S_OK);
    EXPECT_EQ(GetFocus(), Item(IDC_FEED_URL));
    MSG paint{Item(IDC_FEED_URL), WM_PAINT, 0, 0, 0, {}};
    // S_FALSE tells the frame to handle the message itself. It comes for messages that are neither
    // keyboard nor mouse, and for windows outside the page.
    EXPECT_EQ(page->TranslateAccelerator(&paint), S_FALSE);
    MSG elsewhere{host.Get(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_EQ(page->TranslateAccelerator(&elsewhere), S_FALSE);

    // A frame's change of the extended style keeps the page a control parent.
    SetWindowLongPtrW(Window(), GWL_EXSTYLE, 0);
    EXPECT_NE(GetWindowLongPtrW(Window(), GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);

    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(Window(), nullptr);
    // A second Deactivate is no error.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
}

// Addresses that reached the ticker without a scheme are written as web
// addresses by the next Apply, and the list shows what was written; a word
// that Add would not take for an address stays as it is.
TEST_F(OptionsPage, AppliesListedAddressesWithTheirScheme) {
    gadget->Feeds = L"www.example.com/rss URL feed://c.net URL //d.org/x URL intranet URL ";
    Open();
    log.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log, Applied("https://www.example.com/rss URL feed://c.net URL https://d.org/x URL intranet URL ", 30, 5, 3));
    EXPECT_EQ(Items(), (Texts{L"https://www.example.com/rss", L"feed://c.net", L"https://d.org/x", L"intranet"}));
}

TEST_F(OptionsPage, RunningOutOfMemoryForTheListChangesNothing) {
    // Six feeds of 20000 characters each: the list string needs far more than 100 kB.
    std::wstring feeds;
    for (wchar_t letter = L'a'; letter < L'g'; ++letter) feeds += L"http://" + std::wstring(20000, letter) + L".example URL ";
    gadget->Feeds = feeds;
    ComPtr<GadgetStandIn> second = Gadget("second", L"x.y", 1, 2, 4);
    Open({gadget.Get(), second.Get()});
    Add(L"d.info");
    log.clear();
    const size_t notices = site->Notices.size();
    {
        LargeAllocationsFail fail(100000);
        EXPECT_EQ(page->Apply(), E_OUTOFMEMORY);
        EXPECT_GT(LargeAllocationsFail::Failures(), 0u);
    }
    EXPECT_EQ(log, Calls{});
    EXPECT_EQ(site->Notices.size(), notices);
    EXPECT_EQ(second->Feeds, L"x.y");
    // With memory back, the same Apply writes both tickers.
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log.size(), 8u);
    EXPECT_EQ(second->Feeds, feeds + L"https://d.info URL ");
}

TEST_F(OptionsPage, WorksOnAfterItsSiteHasGone) {
    Open();
    ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
    const size_t notices = site->Notices.size();
    Add(L"d.info");
    SetText(IDC_RELOAD_MINUTES, L"9");
    log.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log, Applied(StartList + "https://d.info URL ", 9, 5, 3));
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    EXPECT_EQ(site->Notices.size(), notices);
}

TEST_F(OptionsPage, LeavesAloneObjectsThatAnswerNothing) {
    ComPtr<MuteObject> mute;
    ASSERT_EQ(MuteObject::CreateInstance(nullptr, IID_IPersist, mute.PutVoid()), S_OK);
    // Outlives the page, which holds it to the end.
    static EmptyHandedObject emptyHanded;
    // Three kinds of useless first object: null, one without the ticker's interface, and one that
    // is asked in vain. Each must leave the page usable.
    for (IUnknown* first : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(mute.Get()),
                            static_cast<IUnknown*>(&emptyHanded)}) {
        // The real ticker comes last, so its values are not read, but it does take part in Apply.
        Open({first, mute.Get(), &emptyHanded, gadget.Get()});
        // Nothing to read: the boxes and the list stay empty.
        EXPECT_EQ(Items(), Texts{});
        EXPECT_EQ(TextOf(IDC_RELOAD_MINUTES), L"");
        EXPECT_EQ(log, Calls{});
        EXPECT_EQ(page->Apply(), S_OK);
        // Empty boxes and the untouched slider are written as 0, and the list is left out because
        // nobody changed it. The objects that answer nothing are passed over without making Apply
        // fail.
        EXPECT_EQ(log, Applied("", 0, 0, 0));
        log.clear();
        ASSERT_EQ(page->Deactivate(), S_OK);
        ASSERT_EQ(page->SetPageSite(nullptr), S_OK);
    }
    // A count without an array is refused, and the objects held stay.
    EXPECT_EQ(page->SetObjects(2, nullptr), E_POINTER);
    // No objects are set again, so the Apply below reaches the ticker only because the refused
    // call left the held ones in place.
    Activate();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log, Applied("", 0, 0, 0));
}

TEST_F(OptionsPage, AppliesWhatItLastShowedAndNothingBeforeItShowedAnything) {
    ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
    IUnknown* objects[] = {gadget.Get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    EXPECT_EQ(page->Apply(), E_UNEXPECTED);
    EXPECT_EQ(log, Calls{});
    EXPECT_EQ(site->Notices, std::vector<DWORD>{});
    Activate();
    Add(L"d.info");
    SetText(IDC_RELOAD_MINUTES, L"45");
    ASSERT_EQ(page->Deactivate(), S_OK);
    log.clear();
    EXPECT_EQ(page->Apply(), S_OK);
    EXPECT_EQ(log, Applied(StartList + "https://d.info URL ", 45, 5, 3));
}

// The page that Tavrino.dll makes carries the same template and title.
TEST_F(OptionsPage, IsTheSamePageInTheServer) {
    wchar_t path[MAX_PATH];
    std::wstring folder(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    // Keeps the final backslash, so the DLL is looked for beside the test program and not along
    // the search path.
    folder.resize(folder.find_last_of(L'\\') + 1);
    // Loaded for the rest of the program, as a host would.
    const HMODULE server = LoadLibraryW((folder + L"Tavrino.dll").c_str());
    ASSERT_NE(server, nullptr);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    // GetProcAddress returns a general function type; the step through void* turns it into the
    // real signature.
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(server, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(__uuidof(TavrinoGadgetPropPage), IID_IClassFactory, factory.PutVoid()), S_OK);
    ComPtr<IPropertyPage> served;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, served.PutVoid()), S_OK);
    // One page is linked into the test program and the other comes from the DLL's class factory.
    // Equal sizes show that both found the same template dimensions in their own module.
    PROPPAGEINFO ours{}, theirs{};
    ASSERT_EQ(page->GetPageInfo(&ours), S_OK);
    ASSERT_EQ(served->GetPageInfo(&theirs), S_OK);
    EXPECT_EQ(std::wstring(theirs.pszTitle), L"Tavrino Settings");
    EXPECT_EQ(theirs.size.cx, ours.size.cx);
    EXPECT_EQ(theirs.size.cy, ours.size.cy);
    CoTaskMemFree(ours.pszTitle);
    CoTaskMemFree(theirs.pszTitle);
}

}  // namespace
