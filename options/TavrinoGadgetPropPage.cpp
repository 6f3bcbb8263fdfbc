#include "options/TavrinoGadgetPropPage.h"
#include "kit/Bstr.h"
#include "options/FeedUrlCheck.h"
#include "options/PageLabels.h"
#include "platform/WideText.h"
#include "settings/FeedList.h"
#include "settings/ScrollSpeed.h"
#include "settings/TickerOptions.h"
#include <algorithm>

namespace {

constexpr wchar_t Caption[] = L"Tavrino";
// The control keeps, and its settings hold, no longer list; the number is MaxFeedListUnits.
constexpr wchar_t ListTooLongText[] =
    L"The feed list is too long: all its URLs together may hold at most 524287 characters. Please remove some feeds";
static_assert(MaxFeedListUnits == 524287);

// The object's ITavrinoGadget; none for a missing object, one that does not
// offer the interface, or one that claims to and gives nothing.
ComPtr<ITavrinoGadget> GadgetOf(const ComPtr<IUnknown>& object) {
    ComPtr<ITavrinoGadget> gadget;
    if (!object || FAILED(object.As(__uuidof(ITavrinoGadget), gadget))) return {};
    return gadget;
}

ComPtr<ITavrinoGadget2> OptionsOf(const ComPtr<IUnknown>& object) {
    ComPtr<ITavrinoGadget2> gadget;
    if (!object || FAILED(object.As(__uuidof(ITavrinoGadget2), gadget))) return {};
    return gadget;
}

constexpr const wchar_t* ShowsChoices[] = {L"Description", L"Headline", L"Headline and description"};

std::wstring WindowText(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

}  // namespace

bool TavrinoGadgetPropPage::OnPageMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
    case WM_INITDIALOG:
        ShowSpeedScale();
        PageLabels::Fit(Page().Window());
        ShowSpeed(0);
        Initialise();
        // The dialog manager does not give the first control the focus.
        result = FALSE;
        return true;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if ((id == IDC_RELOAD_MINUTES || id == IDC_WAIT_SECONDS) && code == EN_CHANGE) {
            Page().Edited();
        } else if ((id == IDC_RUN_PER_FEED || id == IDC_MAX_AGE_DAYS) && code == EN_CHANGE) {
            if (showsOptions_) Page().Edited();
        } else if (id == IDC_SHOWS && code == CBN_SELCHANGE) {
            Page().Edited();
        } else if ((id == IDC_SOURCE_AND_AGE || id == IDC_NEWEST_FIRST || id == IDC_HIDE_OLDER || id == IDC_CONTINUOUS) &&
                   code == BN_CLICKED) {
            EnableNumberBoxes();
            Page().Edited();
        } else if (id == IDC_ADD && code == BN_CLICKED) {
            Add();
        } else if (id == IDC_REMOVE && code == BN_CLICKED) {
            Remove();
        } else if (!(id == IDC_RELOAD_MINUTES && code == EN_KILLFOCUS) && !(id == IDC_FEED_LIST && code == LBN_SELCHANGE)) {
            return false;
        }
        result = TRUE;
        return true;
    }
    case WM_HSCROLL: {
        const HWND slider = GetDlgItem(Page().Window(), IDC_SPEED);
        if (slider == nullptr || reinterpret_cast<HWND>(lParam) != slider) return false;
        const auto position = static_cast<int32_t>(SendMessageW(slider, TBM_GETPOS, 0, 0));
        if (position != sliderPosition_) {
            sliderPosition_ = position;
            ShowSpeed(position);
            Page().Edited();
        }
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

void TavrinoGadgetPropPage::Initialise() {
    const HWND window = Page().Window();
    if (Page().Objects().empty()) return;
    const ComPtr<ITavrinoGadget> gadget = GadgetOf(Page().Objects().front());
    if (!gadget) return;
    Bstr list;
    gadget->get_FeedURLs(list.Put());
    const std::vector<std::u16string> urls = SplitFeedList(AsUtf16(list.View()));
    ShowFeeds(urls);
    listUnits_ = JoinedFeedListLength(urls);
    list.Reset();
    refreshMinutes_ = delaySeconds_ = speed_ = 0;
    gadget->get_FeedRefreshRate(&refreshMinutes_);
    gadget->get_DelayBetweenFeeds(&delaySeconds_);
    gadget->get_SpeechSpeed(&speed_);
    // Signed, so that a negative value reads back as itself on Apply.
    SetDlgItemInt(window, IDC_RELOAD_MINUTES, static_cast<UINT>(refreshMinutes_), TRUE);
    SetDlgItemInt(window, IDC_WAIT_SECONDS, static_cast<UINT>(delaySeconds_), TRUE);
    SendDlgItemMessageW(window, IDC_SPEED, TBM_SETTICFREQ, 2, 0);
    SendDlgItemMessageW(window, IDC_SPEED, TBM_SETRANGEMIN, TRUE, SlowestSpeed);
    SendDlgItemMessageW(window, IDC_SPEED, TBM_SETRANGEMAX, TRUE, FastestSpeed);
    // Wine's slider moves its thumb for a new range only with a new position:
    // from the other end first, unseen, the thumb lands where the speed is.
    SendDlgItemMessageW(window, IDC_SPEED, TBM_SETPOS, FALSE, speed_ >= FastestSpeed ? SlowestSpeed : FastestSpeed);
    SendDlgItemMessageW(window, IDC_SPEED, TBM_SETPOS, TRUE, speed_);
    sliderPosition_ = static_cast<int32_t>(SendDlgItemMessageW(window, IDC_SPEED, TBM_GETPOS, 0, 0));
    ShowSpeed(sliderPosition_);
    if (const ComPtr<ITavrinoGadget2> options = OptionsOf(Page().Objects().front())) ShowMessageOptions(*options.Get());
    // Filling the boxes raised their change notices; the user has edited nothing yet.
    Page().Filled();
}

void TavrinoGadgetPropPage::ShowSpeedScale() const {
    const HWND window = Page().Window();
    SetDlgItemTextW(window, IDC_SPEED_SLOWEST, (std::to_wstring(PixelsPerSecond(SlowestSpeed)) + L" px/s").c_str());
    SetDlgItemTextW(window, IDC_SPEED_FASTEST, (std::to_wstring(PixelsPerSecond(FastestSpeed)) + L" px/s").c_str());
    // The widest the shown speed gets, for the labels' fit; the speed itself follows.
    ShowSpeed(FastestSpeed);
}

void TavrinoGadgetPropPage::ShowSpeed(int32_t speed) const {
    SetDlgItemTextW(Page().Window(), IDC_SPEED_SHOWN,
                    (std::to_wstring(PixelsPerSecond(speed)) + L" pixels per second").c_str());
}

void TavrinoGadgetPropPage::ShowMessageOptions(ITavrinoGadget2& gadget) {
    const HWND window = Page().Window();
    LONG shows = 0, run = 3, days = 0;
    VARIANT_BOOL sourceAndAge = VARIANT_FALSE, newestFirst = VARIANT_FALSE, continuous = VARIANT_FALSE;
    gadget.get_Shows(&shows);
    gadget.get_SourceAndAge(&sourceAndAge);
    gadget.get_NewestFirst(&newestFirst);
    gadget.get_RunPerFeed(&run);
    gadget.get_MaxAgeDays(&days);
    gadget.get_Continuous(&continuous);
    SendDlgItemMessageW(window, IDC_SHOWS, CB_RESETCONTENT, 0, 0);
    for (const wchar_t* choice : ShowsChoices)
        SendDlgItemMessageW(window, IDC_SHOWS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice));
    SendDlgItemMessageW(window, IDC_SHOWS, CB_SETCURSEL, static_cast<WPARAM>(std::clamp<int32_t>(shows, 0, 2)), 0);
    CheckDlgButton(window, IDC_SOURCE_AND_AGE, sourceAndAge != VARIANT_FALSE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_NEWEST_FIRST, newestFirst != VARIANT_FALSE ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_HIDE_OLDER, days > 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(window, IDC_CONTINUOUS, continuous != VARIANT_FALSE ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(window, IDC_RUN_PER_FEED, static_cast<UINT>(std::clamp<int32_t>(run, 1, MaxRunPerFeed)), FALSE);
    // Off, the box offers a week, the common choice.
    SetDlgItemInt(window, IDC_MAX_AGE_DAYS, static_cast<UINT>(days > 0 ? std::clamp<int32_t>(days, 1, MaxAgeDaysLimit) : 7), FALSE);
    showsOptions_ = true;
    EnableNumberBoxes();
}

void TavrinoGadgetPropPage::EnableNumberBoxes() const {
    const HWND window = Page().Window();
    EnableWindow(GetDlgItem(window, IDC_RUN_PER_FEED), IsDlgButtonChecked(window, IDC_NEWEST_FIRST) == BST_CHECKED);
    EnableWindow(GetDlgItem(window, IDC_MAX_AGE_DAYS), IsDlgButtonChecked(window, IDC_HIDE_OLDER) == BST_CHECKED);
}

void TavrinoGadgetPropPage::Add() {
    const HWND window = Page().Window();
    const std::wstring typed = WindowText(GetDlgItem(window, IDC_FEED_URL));
    const FeedUrlCheck check = FeedUrlCheck::Of(AsUtf16(typed));
    switch (check.Verdict) {
    case FeedUrlVerdict::Empty:
        Tell(L"Please enter RSS feed URL to add", IDC_FEED_URL);
        return;
    case FeedUrlVerdict::Invalid:
        Tell(L"Please enter valid RSS feed URL to add", IDC_FEED_URL);
        return;
    case FeedUrlVerdict::Accepted:
        break;
    }
    // An address without a scheme goes in as a web address, and the list shows it so.
    const std::u16string url = FeedUrlCheck::WithScheme(check.Url);
    const size_t units = listUnits_ + url.size() + FeedListSeparator.size();
    if (units > MaxFeedListUnits) {
        Tell(ListTooLongText, IDC_FEED_URL);
        return;
    }
    const LRESULT added =
        SendDlgItemMessageW(window, IDC_FEED_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWide(url.c_str())));
    if (added == LB_ERR || added == LB_ERRSPACE) return;
    listUnits_ = units;
    SetDlgItemTextW(window, IDC_FEED_URL, L"");
    Page().Edited();
    listChanged_ = true;
}

void TavrinoGadgetPropPage::Remove() {
    const HWND list = GetDlgItem(Page().Window(), IDC_FEED_LIST);
    LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
    // A list with several selections answers with its caret item, selected
    // or not; only a selected one is the user's choice.
    if (current != LB_ERR && SendMessageW(list, LB_GETSEL, static_cast<WPARAM>(current), 0) <= 0) current = LB_ERR;
    if (current == LB_ERR) {
        Tell(L"Please select RSS feed URL to remove", IDC_FEED_LIST);
        return;
    }
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(current), 0);
    SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(current), 0);
    if (length > 0) listUnits_ -= std::min(listUnits_, static_cast<size_t>(length) + FeedListSeparator.size());
    Page().Edited();
    listChanged_ = true;
}

void TavrinoGadgetPropPage::Tell(const wchar_t* text, int focus) const {
    MessageBoxW(Page().Window(), text, Caption, MB_OK);
    SetFocus(GetDlgItem(Page().Window(), focus));
}

OptionsPageValues TavrinoGadgetPropPage::ShownValues() const {
    const HWND window = Page().Window();
    OptionsPageValues values;
    const HWND list = GetDlgItem(window, IDC_FEED_LIST);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0) continue;
        std::wstring item(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT copied = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
        if (copied <= 0) continue;
        item.resize(static_cast<size_t>(copied));
        values.Feeds.emplace_back(AsUtf16(item));
    }
    // Signed; 0 for an empty box, one that holds no number, or one out of range.
    values.RefreshMinutes = static_cast<int32_t>(GetDlgItemInt(window, IDC_RELOAD_MINUTES, nullptr, TRUE));
    values.DelaySeconds = static_cast<int32_t>(GetDlgItemInt(window, IDC_WAIT_SECONDS, nullptr, TRUE));
    values.Speed = static_cast<int32_t>(SendDlgItemMessageW(window, IDC_SPEED, TBM_GETPOS, 0, 0));
    if (showsOptions_) {
        OptionsPageValues::MessageOptions options;
        const LRESULT shows = SendDlgItemMessageW(window, IDC_SHOWS, CB_GETCURSEL, 0, 0);
        options.Shows = shows == CB_ERR ? 0 : std::clamp<int32_t>(static_cast<int32_t>(shows), 0, 2);
        options.SourceAndAge = IsDlgButtonChecked(window, IDC_SOURCE_AND_AGE) == BST_CHECKED;
        options.NewestFirst = IsDlgButtonChecked(window, IDC_NEWEST_FIRST) == BST_CHECKED;
        options.Continuous = IsDlgButtonChecked(window, IDC_CONTINUOUS) == BST_CHECKED;
        // A box left empty or out of range takes the nearest value the ticker keeps.
        options.RunPerFeed =
            std::clamp<int32_t>(static_cast<int32_t>(GetDlgItemInt(window, IDC_RUN_PER_FEED, nullptr, FALSE)), 1, MaxRunPerFeed);
        if (IsDlgButtonChecked(window, IDC_HIDE_OLDER) == BST_CHECKED)
            options.MaxAgeDays =
                std::clamp<int32_t>(static_cast<int32_t>(GetDlgItemInt(window, IDC_MAX_AGE_DAYS, nullptr, FALSE)), 1, MaxAgeDaysLimit);
        values.Messages = options;
    }
    return values;
}

bool TavrinoGadgetPropPage::GiveSchemes(std::vector<std::u16string>& feeds) {
    bool changed = false;
    for (std::u16string& url : feeds) {
        // Only what Add would take for an address: a lone word is no host name.
        if (FeedUrlCheck::Of(url).Verdict != FeedUrlVerdict::Accepted) continue;
        std::u16string schemed = FeedUrlCheck::WithScheme(url);
        if (schemed == url) continue;
        url = std::move(schemed);
        changed = true;
    }
    return changed;
}

void TavrinoGadgetPropPage::ShowFeeds(const std::vector<std::u16string>& feeds) const {
    const HWND list = GetDlgItem(Page().Window(), IDC_FEED_LIST);
    if (list == nullptr) return;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::u16string& url : feeds)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWide(url.c_str())));
}

void TavrinoGadgetPropPage::OnDeactivating() {
    leftValues_.reset();
    Guarded(
        [&] {
            leftValues_ = ShownValues();
            return 0;
        },
        [](HRESULT) { return 0; });
}

HRESULT TavrinoGadgetPropPage::ApplyToObjects() {
    // The values are read, and the feed list made, before any object is
    // written: running out of memory on the way changes nothing anywhere.
    std::optional<OptionsPageValues> shown = Page().Window() ? ShownValues() : leftValues_;
    // A page that was never shown has no values of its own to write.
    if (!shown) return E_UNEXPECTED;
    // Addresses the ticker was given without a scheme are written, and shown, as web addresses.
    if (GiveSchemes(shown->Feeds)) {
        listChanged_ = true;
        if (Page().Window()) {
            ShowFeeds(shown->Feeds);
            listUnits_ = JoinedFeedListLength(shown->Feeds);
        }
    }
    Bstr list;
    if (listChanged_) {
        // What the control would refuse is written to no object, nor are the numbers.
        if (JoinedFeedListLength(shown->Feeds) > MaxFeedListUnits) {
            if (Page().Window()) Tell(ListTooLongText, IDC_FEED_LIST);
            return E_INVALIDARG;
        }
        list = Bstr(AsWide(JoinFeedList(shown->Feeds)));
        if (!list) return E_OUTOFMEMORY;
    }
    const std::vector<ComPtr<IUnknown>> objects = Page().Objects();
    for (const ComPtr<IUnknown>& object : objects) {
        const ComPtr<ITavrinoGadget> gadget = GadgetOf(object);
        if (!gadget) continue;
        if (listChanged_) gadget->put_FeedURLs(list.Get());
        gadget->put_FeedRefreshRate(shown->RefreshMinutes);
        gadget->put_DelayBetweenFeeds(shown->DelaySeconds);
        gadget->put_SpeechSpeed(shown->Speed);
        if (!shown->Messages) continue;
        if (const ComPtr<ITavrinoGadget2> options = OptionsOf(object)) {
            const OptionsPageValues::MessageOptions& messages = *shown->Messages;
            options->put_Shows(messages.Shows);
            options->put_SourceAndAge(messages.SourceAndAge ? VARIANT_TRUE : VARIANT_FALSE);
            options->put_NewestFirst(messages.NewestFirst ? VARIANT_TRUE : VARIANT_FALSE);
            options->put_RunPerFeed(messages.RunPerFeed);
            options->put_MaxAgeDays(messages.MaxAgeDays);
            options->put_Continuous(messages.Continuous ? VARIANT_TRUE : VARIANT_FALSE);
        }
    }
    // Dirty after every Apply, as the frame is told.
    Page().Applied();
    return S_OK;
}
