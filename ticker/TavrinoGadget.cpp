#include "ticker/TavrinoGadget.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "kit/Variant.h"
#include "kit/Module.h"
#include "platform/FileTimeEpoch.h"
#include "platform/GdiObjectHandle.h"
#include "platform/LocalOffset.h"
#include "platform/LocalTimeText.h"
#include "platform/Notice.h"
#include "platform/StringResource.h"
#include "platform/WideText.h"
#include "resources/AboutText.h"
#include "resources/ResourceIds.h"
#include "settings/ScrollSpeed.h"
#include "settings/SettingsStream.h"
#include "settings/UnitConversion.h"
#include "settings/WaitBounds.h"
#include "feeds/worker/FeedCacheFile.h"
#include "feeds/worker/PassClock.h"
#include "ticker/ComByteStream.h"
#include "ticker/ComposedText.h"
#include "ticker/WebLink.h"
#include <olectl.h>
#include <shellapi.h>
#include <windowsx.h>
#include <commctrl.h>
#include <algorithm>
#include <string>

namespace {
const ErrorSource GadgetErrors{__uuidof(ITavrinoGadget), L"Tavrino.TavrinoGadget.1"};
const ErrorSource Gadget2Errors{__uuidof(ITavrinoGadget2), L"Tavrino.TavrinoGadget.1"};

// An automation date in local time, as scripts and users read dates, of a
// time in milliseconds since 1970 UTC; 0 (no date) for a feed not tried.
DATE LocalDate(int64_t utcMilliseconds) {
    if (utcMilliseconds <= 0) return 0;
    const FILETIME utc = FileTimeOf(utcMilliseconds);
    SYSTEMTIME universal, local;
    DATE date = 0;
    if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !SystemTimeToVariantTime(&local, &date))
        return 0;
    return date;
}

// The gadget's picture for the host, made from bitmap 206; the picture owns the bitmap.
HRESULT MakeGadgetPicture(ComPtr<IPicture>& picture) {
    BitmapHandle bitmap(LoadBitmapW(Module::Instance(), MAKEINTRESOURCEW(IDB_GADGET)));
    if (!bitmap) return E_FAIL;
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap.Get();
    description.bmp.hpal = nullptr;
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.PutVoid()))) return E_FAIL;
    bitmap.Release();
    return S_OK;
}

}  // namespace

TavrinoGadget::TavrinoGadget() : control_(__uuidof(TavrinoGadget), *this) {}

HRESULT TavrinoGadget::Initialize() {
    canvas_.Create(Module::Instance());
    // A shared system cursor: never destroyed.
    handCursor_ = LoadCursorW(nullptr, IDC_HAND);
    // Without its notification window the control could never tick nor take
    // a message: such a control is not made at all.
    if (!notifyWindow_.Create(
            [this](UINT message, WPARAM wParam, LPARAM, LRESULT& result) { return HandleNotice(message, wParam, result); })) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    tickTimer_.Attach(notifyWindow_.Handle());
    feedReader_ = std::make_unique<FeedReader>(notifyWindow_.Handle(), WM_TICKER_NEXT);
    // News read during a pass replaces "Connecting..." as a pass's end would.
    feedReader_->SetNewsNotice(WM_TICKER_NEXT);
    // What the user's controls learnt of their feeds, shown at the next start.
    feedReader_->SetCache(UserFeedCache());
    GiveReaderThePeriod();
    ticker_.SetMessage(feedReader_->NextMessage());
    TakeNextMessage();
    return S_OK;
}

void TavrinoGadget::FinalRelease() {
    // A screen reader may keep the object longer than the control lives.
    if (accessible_) accessible_->Disconnect();
    feedReader_.reset();
    notifyWindow_.Destroy();
    control_.Shutdown();
}

TavrinoGadget::~TavrinoGadget() = default;

bool TavrinoGadget::HandleNotice(UINT message, WPARAM wParam, LRESULT& result) {
    switch (message) {
    case WM_TICKER_APPLY:
        ApplySettings();
        break;
    case WM_TICKER_NEXT:
        TakeNextMessage();
        break;
    case WM_TIMER:
        if (wParam == WaitTimer) {
            KillTimer(notifyWindow_.Handle(), WaitTimer);
            TakeNextMessage();
        } else {
            Tick();
        }
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

UINT TavrinoGadget::TickPeriod(int32_t speed) {
    return static_cast<UINT>(std::clamp<int64_t>(TickMilliseconds(speed), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
}

void TavrinoGadget::ApplySettings() {
    tickTimer_.Restart(TickPeriod(settings_.Speed));
    // A worker already running on these settings (a put of the list came
    // before this notice) is left alone: a second restart would only give up
    // the pass it has begun.
    if (feedReader_ && !feedReader_->RunsWith(settings_.FeedList)) feedReader_->Restart(settings_.FeedList);
}

FeedMessage TavrinoGadget::TakeFromStore() {
    // The age is that of the moment the message is taken, so that it stays true.
    const int64_t now = SystemPassClock()->Now();
    MessageStore::Taken taken = feedReader_->Store().Take(now);
    roundEnded_ = taken.endsRound;
    const ShowRules rules{settings_.Options.Shows, settings_.Options.SourceAndAge};
    taken.message.Text = ComposedText(taken.message, rules, now, LocalOffsetMinutes());
    return std::move(taken.message);
}

void TavrinoGadget::FollowWithNextMessage(int64_t stripWidth, int64_t lineWidth) {
    FeedMessage next = NextOfRound();
    // An empty store has no next message: the line runs out, and the wait follows.
    if (next.Text == std::u16string_view(PlaceholderText) && next.Link.Empty()) {
        roundEnded_ = true;
        return;
    }
    ticker_.Follow(std::move(next), stripWidth, lineWidth);
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void TavrinoGadget::TakeNextMessage() {
    if (!feedReader_ || !ticker_.ReadyForNext()) return;
    ShowMessage(NextOfRound());
}

FeedMessage TavrinoGadget::NextOfRound() {
    // After a step back the round goes on from there before the store gives more.
    if (std::optional<FeedMessage> kept = history_.Forward()) return std::move(*kept);
    FeedMessage next = TakeFromStore();
    history_.Taken(next);
    return next;
}

void TavrinoGadget::ShowMessage(FeedMessage message) {
    ticker_.ShowMessage(std::move(message));
    canvas_.TakeText(ticker_.CurrentMessage().Text);
    // Each message taken is read out once, in full.
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void TavrinoGadget::StepMessage(bool forward) {
    if (!feedReader_) return;
    if (forward) {
        ShowMessage(NextOfRound());
    } else if (std::optional<FeedMessage> previous = history_.Back()) {
        ShowMessage(std::move(*previous));
    } else {
        return;
    }
    // Also while the text stands still, the strip shows the message it stepped to.
    control_.Redraw();
}

void TavrinoGadget::StartWaitBetweenMessages() {
    ticker_.BeginWait();
    // A timer of the notification window, which goes with the window: the
    // control's end ends the wait at once. Without a timer the ticker would
    // wait for ever: the delay is skipped instead.
    const UINT delay = static_cast<UINT>(MessageDelayMilliseconds(settings_.Delay));
    if (delay == 0 || !SetTimer(notifyWindow_.Handle(), WaitTimer, delay, nullptr))
        PostNotice(notifyWindow_.Handle(), WM_TICKER_NEXT);
}

void TavrinoGadget::Tick() {
    CheckPointerStillOver();
    if (!ticker_.TickRepaints()) return;
    // The tick alone moves the text, across the strip as wide as the view
    // stands, and decides when it has left; each frame drawn then only reads.
    const int64_t width = TickerCanvas::StripWidth(control_.ViewWidth());
    ticker_.SetStep(canvas_.Step());
    // The continuous flow must know whether the line's end has come onto the strip.
    const int64_t needed = ticker_.Continuous() ? int64_t(ticker_.ScrollOffset()) + ticker_.Step()
                                                : ticker_.WidthNeededByNextTick(width);
    const int64_t textWidth = canvas_.TextWidth(ticker_.DrawnText(), needed);
    if (ticker_.Tick(width, textWidth)) {
        StartWaitBetweenMessages();
    } else if (!roundEnded_ && ticker_.WantsFollower(textWidth)) {
        FollowWithNextMessage(width, textWidth);
    }
    control_.Redraw();
}

void TavrinoGadget::GiveReaderThePeriod() {
    if (feedReader_) feedReader_->SetRefreshPeriod(RefreshWaitMilliseconds(settings_.RefreshPeriod));
}

void TavrinoGadget::Change(int32_t& setting, int32_t value) {
    // A container that saves only dirty objects must hear of every change.
    if (setting != value) dirty_ = true;
    setting = value;
}

void TavrinoGadget::OptionsTakeEffect() {
    const TickerOptions& options = settings_.Options;
    if (feedReader_) {
        RoundRules rules;
        rules.titleOnlyShown = options.Shows != MessageShows::Description;
        rules.newestFirst = options.NewestFirst;
        rules.runPerFeed = static_cast<uint32_t>(std::max(options.RunPerFeed, 1));
        rules.maxAgeDays = static_cast<uint32_t>(std::max(options.MaxAgeDays, 0));
        feedReader_->TitleOnlyShown = rules.titleOnlyShown;
        feedReader_->Store().SetRules(rules);
    }
    ticker_.SetContinuous(options.Continuous);
}

HRESULT TavrinoGadget::ChangeOption(const std::function<void(TickerOptions&)>& change) {
    TickerOptions options = settings_.Options;
    change(options);
    if (options == settings_.Options) return S_OK;
    dirty_ = true;
    settings_.Options = options;
    OptionsTakeEffect();
    return S_OK;
}

void TavrinoGadget::SettingsTakeEffect() {
    OptionsTakeEffect();
    GiveReaderThePeriod();
    PostNotice(notifyWindow_.Handle(), WM_TICKER_APPLY);
}

// ITavrinoGadget ------------------------------------------------------------
// A failure (running out of memory, for the list or for the worker's
// thread) also sets the error information that a script host shows.

STDMETHODIMP TavrinoGadget::get_FeedURLs(BSTR* value) {
    return ComBoundary(GadgetErrors, [&] {
        if (value == nullptr) return S_OK;
        *value = nullptr;
        Bstr copy(AsWide(std::u16string_view(settings_.FeedList)));
        if (!copy) return E_OUTOFMEMORY;
        *value = copy.Detach();
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::put_FeedURLs(BSTR value) {
    return ComBoundary(GadgetErrors, [&] {
        const std::u16string_view given(value != nullptr ? AsUtf16(value) : u"", value != nullptr ? SysStringLen(value) : 0);
        // A list that the settings stream could not take back is refused, the old one kept.
        if (given.size() > MaxFeedListUnits) return E_INVALIDARG;
        // Made in full before anything changes, so that running out of memory leaves the old list.
        std::u16string list = given.empty() ? DefaultFeedUrl() : std::u16string(given);
        if (list != settings_.FeedList) dirty_ = true;
        settings_.FeedList.swap(list);
        ticker_.FeedListChanged();
        history_.Clear();
        // A worker that cannot start (no memory, no thread) is reported; the
        // list stays stored and the next change or load starts it.
        if (feedReader_ && !feedReader_->Restart(settings_.FeedList)) return E_OUTOFMEMORY;
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::get_FeedRefreshRate(INT* minutes) {
    if (minutes != nullptr) *minutes = MillisecondsToMinutes(settings_.RefreshPeriod);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_FeedRefreshRate(INT minutes) {
    Change(settings_.RefreshPeriod, MinutesToMilliseconds(minutes));
    GiveReaderThePeriod();
    return S_OK;
}

STDMETHODIMP TavrinoGadget::get_DelayBetweenFeeds(INT* seconds) {
    if (seconds != nullptr) *seconds = MillisecondsToSeconds(settings_.Delay);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_DelayBetweenFeeds(INT seconds) {
    Change(settings_.Delay, SecondsToMilliseconds(seconds));
    return S_OK;
}

STDMETHODIMP TavrinoGadget::get_SpeechSpeed(INT* speed) {
    if (speed != nullptr) *speed = settings_.Speed;
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_SpeechSpeed(INT speed) {
    Change(settings_.Speed, speed);
    tickTimer_.Restart(TickPeriod(speed));
    return S_OK;
}

// ITavrinoGadget2 -----------------------------------------------------------
// Each feed of the current list, by its index from 0, with its last result.
// An index outside the list is E_INVALIDARG.

HRESULT TavrinoGadget::WithFeedStatus(LONG index, void* out, const std::function<HRESULT(const FeedStatus&)>& answer) {
    if (out == nullptr) return E_POINTER;
    return ComBoundary(Gadget2Errors, [&] {
        const FeedStatusTable statuses = feedReader_ ? feedReader_->FeedStatusSnapshot() : nullptr;
        if (!statuses || index < 0 || static_cast<size_t>(index) >= statuses->size()) return E_INVALIDARG;
        return answer((*statuses)[static_cast<size_t>(index)]);
    });
}

STDMETHODIMP TavrinoGadget::get_FeedCount(LONG* count) {
    if (count == nullptr) return E_POINTER;
    return ComBoundary(Gadget2Errors, [&] {
        *count = feedReader_ ? static_cast<LONG>(feedReader_->FeedStatusSnapshot()->size()) : 0;
        return S_OK;
    });
}

// One table of every feed, read at one moment: a two-dimensional array of
// variants, rows(feed, field) with the fields address, outcome, time tried
// (as FeedTime) and messages (as FeedMessageCount).
STDMETHODIMP TavrinoGadget::get_FeedStatusRows(VARIANT* rows) {
    if (rows == nullptr) return E_POINTER;
    VariantInit(rows);
    return ComBoundary(Gadget2Errors, [&] {
        const FeedStatusTable statuses = feedReader_ ? feedReader_->FeedStatusSnapshot() : nullptr;
        const size_t count = statuses ? statuses->size() : 0;
        constexpr ULONG Fields = 4;
        SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(count), 0}, {Fields, 0}};
        Variant table;
        SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
        if (!array) return E_OUTOFMEMORY;
        VARIANT* held = table.Put();
        held->vt = VT_ARRAY | VT_VARIANT;
        held->parray = array;
        VARIANT* cells = nullptr;
        if (FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&cells)))) return E_UNEXPECTED;
        // The first index varies fastest: the cell (feed, field) is at feed + field * count.
        HRESULT result = S_OK;
        for (size_t i = 0; i < count && SUCCEEDED(result); ++i) {
            const FeedStatus& status = (*statuses)[i];
            VARIANT* address = &cells[i];
            VARIANT* outcome = &cells[i + count];
            VARIANT* time = &cells[i + 2 * count];
            VARIANT* messages = &cells[i + 3 * count];
            address->vt = VT_BSTR;
            address->bstrVal = Bstr(AsWide(std::u16string_view(status.address))).Detach();
            outcome->vt = VT_BSTR;
            outcome->bstrVal = Bstr(AsWide(std::u16string_view(status.OutcomeText(LocalTimeTextOf)))).Detach();
            if (!address->bstrVal || !outcome->bstrVal) result = E_OUTOFMEMORY;
            time->vt = VT_DATE;
            time->date = LocalDate(status.triedUtcMilliseconds);
            messages->vt = VT_I4;
            messages->lVal = static_cast<LONG>(status.messageCount);
        }
        SafeArrayUnaccessData(array);
        if (FAILED(result)) return result;
        *rows = table.Detach();
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::get_FeedAddress(LONG index, BSTR* address) {
    if (address != nullptr) *address = nullptr;
    return WithFeedStatus(index, address, [&](const FeedStatus& status) {
        return (*address = Bstr(AsWide(std::u16string_view(status.address))).Detach()) ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP TavrinoGadget::get_FeedOutcome(LONG index, BSTR* outcome) {
    if (outcome != nullptr) *outcome = nullptr;
    return WithFeedStatus(index, outcome, [&](const FeedStatus& status) {
        return (*outcome = Bstr(AsWide(std::u16string_view(status.OutcomeText(LocalTimeTextOf)))).Detach()) ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP TavrinoGadget::get_FeedTime(LONG index, DATE* time) {
    if (time != nullptr) *time = 0;
    return WithFeedStatus(index, time, [&](const FeedStatus& status) {
        *time = LocalDate(status.triedUtcMilliseconds);
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::get_FeedMessageCount(LONG index, LONG* count) {
    if (count != nullptr) *count = 0;
    return WithFeedStatus(index, count, [&](const FeedStatus& status) {
        *count = static_cast<LONG>(status.messageCount);
        return S_OK;
    });
}

// Kept for the control's life only: the settings stream does not carry it.
STDMETHODIMP TavrinoGadget::get_PauseWhilePointing(VARIANT_BOOL* on) {
    if (on == nullptr) return E_POINTER;
    *on = ticker_.PauseWhilePointing() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_PauseWhilePointing(VARIANT_BOOL on) {
    ticker_.SetPauseWhilePointing(on != VARIANT_FALSE);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::RefreshNow() {
    // The messages shown stay until the pass brings new ones.
    if (feedReader_) feedReader_->RefreshNow();
    return S_OK;
}

// The ticker's options: kept in the settings stream; a value outside an
// option's range is E_INVALIDARG and changes nothing.

namespace {

HRESULT ReadFlag(bool value, VARIANT_BOOL* on) {
    if (on == nullptr) return E_POINTER;
    *on = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ReadNumber(int32_t value, LONG* out) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
}

}  // namespace

STDMETHODIMP TavrinoGadget::get_Shows(LONG* shows) { return ReadNumber(static_cast<int32_t>(settings_.Options.Shows), shows); }

STDMETHODIMP TavrinoGadget::put_Shows(LONG shows) {
    if (!ValidShows(shows)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.Shows = static_cast<MessageShows>(shows); });
}

STDMETHODIMP TavrinoGadget::get_SourceAndAge(VARIANT_BOOL* on) { return ReadFlag(settings_.Options.SourceAndAge, on); }

STDMETHODIMP TavrinoGadget::put_SourceAndAge(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.SourceAndAge = on != VARIANT_FALSE; });
}

STDMETHODIMP TavrinoGadget::get_NewestFirst(VARIANT_BOOL* on) { return ReadFlag(settings_.Options.NewestFirst, on); }

STDMETHODIMP TavrinoGadget::put_NewestFirst(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.NewestFirst = on != VARIANT_FALSE; });
}

STDMETHODIMP TavrinoGadget::get_RunPerFeed(LONG* count) { return ReadNumber(settings_.Options.RunPerFeed, count); }

STDMETHODIMP TavrinoGadget::put_RunPerFeed(LONG count) {
    if (!ValidRunPerFeed(count)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.RunPerFeed = count; });
}

STDMETHODIMP TavrinoGadget::get_MaxAgeDays(LONG* days) { return ReadNumber(settings_.Options.MaxAgeDays, days); }

STDMETHODIMP TavrinoGadget::put_MaxAgeDays(LONG days) {
    if (!ValidMaxAgeDays(days)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.MaxAgeDays = days; });
}

STDMETHODIMP TavrinoGadget::get_Continuous(VARIANT_BOOL* on) { return ReadFlag(settings_.Options.Continuous, on); }

STDMETHODIMP TavrinoGadget::put_Continuous(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.Continuous = on != VARIANT_FALSE; });
}

// IObjectWithSite -----------------------------------------------------------

STDMETHODIMP TavrinoGadget::SetSite(IUnknown* site) {
    site_ = ComPtr<IUnknown>(site);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::GetSite(REFIID iid, void** site) {
    if (site == nullptr) return E_POINTER;
    *site = nullptr;
    if (!site_) return E_FAIL;
    return site_->QueryInterface(iid, site);
}

// IPersistStreamInit --------------------------------------------------------

STDMETHODIMP TavrinoGadget::GetClassID(CLSID* classId) {
    if (classId == nullptr) return E_POINTER;
    *classId = __uuidof(TavrinoGadget);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::IsDirty() {
    return dirty_ ? S_OK : S_FALSE;
}

STDMETHODIMP TavrinoGadget::InitNew() {
    // Running out of memory for the default list keeps the previous settings;
    // the ticker still starts with them.
    ComBoundary([&] {
        settings_ = FeedSettings();
        return S_OK;
    });
    dirty_ = true;
    SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP TavrinoGadget::Load(IStream* stream) {
    // Whatever happens while reading, the load counts as done: the settings
    // hold what could be read, and the ticker starts with them.
    ComBoundary([&] {
        if (stream != nullptr) {
            ComByteStream bytes(stream);
            if (LoadSettings(bytes, settings_)) dirty_ = false;
        } else {
            settings_.FeedList = DefaultFeedUrl();
        }
        return S_OK;
    });
    SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP TavrinoGadget::Save(IStream* stream, BOOL clearDirty) {
    return ComBoundary([&] {
        if (stream == nullptr) return E_INVALIDARG;
        ComByteStream bytes(stream);
        const HRESULT result = static_cast<HRESULT>(SaveSettings(bytes, settings_));
        // What the host now holds is what the control holds.
        if (SUCCEEDED(result) && clearDirty) dirty_ = false;
        return result;
    });
}

STDMETHODIMP TavrinoGadget::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) return E_POINTER;
    size->QuadPart = SettingsStreamSize(settings_);
    return S_OK;
}

// ISpecifyPropertyPages -----------------------------------------------------

STDMETHODIMP TavrinoGadget::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    pages->pElems[0] = __uuidof(TavrinoGadgetPropPage);
    pages->cElems = 1;
    return S_OK;
}

// Drawing ---------------------------------------------------------------------

HRESULT TavrinoGadget::OnDraw(HDC dc, const RECT& bounds) {
    // A fault in a frame is the caller's result, and its trace the debugger's.
    return ComBoundary([&] {
        canvas_.DrawTickerFrame(dc, TickerCanvas::StripRect(bounds), ticker_);
        return S_OK;
    });
}

// Pointer ---------------------------------------------------------------------

// WM_DPICHANGED_AFTERPARENT, which the headers declare only for newer systems.
constexpr UINT DpiChangedAfterParent = 0x02E3;

bool TavrinoGadget::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_LBUTTONDOWN:
        // A click also gives the strip the keyboard.
        TakeFocus();
        OpenLinkAt(PointerX(GET_X_LPARAM(lParam)));
        result = 0;
        return true;
    case WM_LBUTTONUP:
        result = 0;
        return true;
    case WM_SETCURSOR:
        if (!ShowLinkCursor()) return false;
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        PointerMoved();
        return false;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        ticker_.PointerLeft();
        result = 0;
        return true;
    case WM_DESTROY:
        // The window goes, and the pointer and the tooltip with it; a new one tracks anew.
        trackingLeave_ = false;
        ticker_.PointerLeft();
        tooltip_.Reset();
        return false;
    case WM_NOTIFY:
        if (!TooltipText(lParam)) return false;
        result = 0;
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!KeyMessage(message, wParam, lParam)) return false;
        result = 0;
        return true;
    case DpiChangedAfterParent:
        // The strip's window came onto a monitor of another DPI.
        canvas_.ForgetTargetDpi();
        control_.Redraw();
        return false;
    case WM_GETDLGCODE:
        // In a dialog, Right and Left step through the messages rather than move the focus.
        result = DLGC_WANTARROWS;
        return true;
    case WM_CONTEXTMENU:
        // From the keyboard, through the default procedure: at the strip.
        if (lParam != -1) return false;
        RequestMenuAtStrip();
        result = 0;
        return true;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) != OBJID_CLIENT || control_.Window() == nullptr) return false;
        result = AccessibleObject(wParam);
        return result != 0;
    default:
        return false;
    }
}

void TavrinoGadget::PointerMoved() {
    ticker_.PointerEntered();
    const HWND window = control_.Window();
    if (window != nullptr && !tooltip_) MakeTooltip(window);
    if (window == nullptr || trackingLeave_) return;
    // The leave notice also comes when the pointer leaves fast or for another window.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
}

void TavrinoGadget::CheckPointerStillOver() {
    if (!ticker_.PointerOver() || !control_.Windowless()) return;
    const HWND site = control_.SiteWindow();
    POINT cursor{};
    if (site == nullptr || !GetCursorPos(&cursor) || WindowFromPoint(cursor) != site || !ScreenToClient(site, &cursor) ||
        !PtInRect(&control_.Position(), cursor))
        ticker_.PointerLeft();
}

void TavrinoGadget::TakeFocus() {
    control_.UIActivate();
    if (const HWND window = control_.Window(); window != nullptr && GetFocus() != window) SetFocus(window);
}

bool TavrinoGadget::KeyMessage(UINT message, WPARAM key, LPARAM flags) {
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (!down) {
        // The release of the key that asked for the menu: the default
        // procedure would ask a second time.
        if (menuKeyDown_ == 0 || key != menuKeyDown_) return false;
        menuKeyDown_ = 0;
        return true;
    }
    // A key held down repeats; only its first press counts.
    const bool repeat = (flags & (LPARAM(1) << 30)) != 0;
    const bool alone = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    if (key == VK_APPS || (key == VK_F10 && shift && alone)) {
        menuKeyDown_ = key;
        if (!repeat) RequestMenuAtStrip();
        return true;
    }
    if (message != WM_KEYDOWN || !alone || shift) return false;
    if (key == VK_SPACE) {
        if (!repeat) {
            ticker_.TogglePause();
            NotifyAccessible(EVENT_OBJECT_STATECHANGE);
        }
        return true;
    }
    if (key == VK_RETURN) {
        if (!repeat) OpenCurrentLink();
        return true;
    }
    if (key == VK_RIGHT || key == VK_LEFT) {
        // Held down, it steps on through the messages.
        StepMessage(key == VK_RIGHT);
        return true;
    }
    return false;
}

void TavrinoGadget::RequestMenuAtStrip() {
    HWND container = nullptr;
    POINT corner{};
    if (const HWND window = control_.Window()) {
        RECT client{};
        GetClientRect(window, &client);
        corner = POINT{client.left, client.bottom};
        ClientToScreen(window, &corner);
        container = GetParent(window);
        if (container == nullptr) return;
        SendMessageW(container, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(corner.x, corner.y));
    } else if ((container = control_.SiteWindow()) != nullptr) {
        corner = POINT{control_.Position().left, control_.Position().bottom};
        ClientToScreen(container, &corner);
        SendMessageW(container, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(container), MAKELPARAM(corner.x, corner.y));
    }
}

STDMETHODIMP TavrinoGadget::TranslateAccelerator(LPMSG message) {
    if (message == nullptr) return E_INVALIDARG;
    return ComBoundary([&] {
        if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return S_FALSE;
        // Only keys meant for the strip: its own window's, or a windowless strip's while it has the keyboard.
        const HWND window = control_.Window();
        const bool ours = window != nullptr ? message->hwnd == window : control_.UIActive();
        if (!ours) return S_FALSE;
        return KeyMessage(message->message, message->wParam, message->lParam) ? S_OK : S_FALSE;
    });
}

void TavrinoGadget::NotifyAccessible(DWORD event) const {
    if (const HWND window = control_.Window()) NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

LRESULT TavrinoGadget::AccessibleObject(WPARAM flags) {
    if (!accessible_) accessible_ = TickerAccessible::For(*this);
    if (!accessible_) return 0;
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(accessible_.Get()));
    return result > 0 ? result : 0;
}

void TavrinoGadget::MakeTooltip(HWND window) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    tooltip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                   Module::Instance(), nullptr));
    if (!tooltip_) return;
    // The text is asked for each time the tip shows: the message under the pointer.
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Lines break where the text has them.
    SendMessageW(tooltip_.Get(), TTM_SETMAXTIPWIDTH, 0, 600);
}

bool TavrinoGadget::TooltipText(LPARAM notice) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(notice);
    if (!tooltip_ || info == nullptr || info->hdr.hwndFrom != tooltip_.Get() || info->hdr.code != TTN_GETDISPINFOW)
        return false;
    POINT cursor{};
    const HWND window = control_.Window();
    const int64_t width = TickerCanvas::StripWidth(control_.ViewWidth());
    const FeedMessage& message = window != nullptr && GetCursorPos(&cursor) && ScreenToClient(window, &cursor)
                                     ? ticker_.MessageAt(width, PointerX(cursor.x))
                                     : ticker_.CurrentMessage();
    std::u16string text;
    if (!ticker_.WaitingBetweenMessages())
        for (const std::u16string& line : MessageDetails(message, LocalOffsetMinutes()))
            text += (text.empty() ? u"" : u"\r\n") + line;
    tooltipText_ = std::wstring(AsWide(text));
    info->lpszText = tooltipText_.data();
    info->hinst = nullptr;
    return true;
}

void TavrinoGadget::OpenCurrentLink() {
    const SharedText link = ticker_.CurrentMessage().Link;
    if (!ticker_.OpensLink()) return;
    OpenLink(link);
}

void TavrinoGadget::OpenLink(const SharedText& link) {
    const std::u16string address = LinkForShell(link.View());
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.c_str()), nullptr, nullptr, SW_SHOWNORMAL);
}

int64_t TavrinoGadget::PointerX(int clientX) const {
    // A windowless strip stands at its position in the site's window.
    return control_.Window() != nullptr ? clientX : int64_t(clientX) - control_.Position().left;
}

void TavrinoGadget::OpenLinkAt(int64_t x) {
    const int64_t width = TickerCanvas::StripWidth(control_.ViewWidth());
    const SharedText link = ticker_.MessageAt(width, x).Link;
    if (!ticker_.OpensLinkAt(width, x)) return;
    OpenLink(link);
}

bool TavrinoGadget::ShowLinkCursor() {
    POINT cursor{};
    const HWND window = control_.Window() != nullptr ? control_.Window() : control_.SiteWindow();
    const bool placed = window != nullptr && GetCursorPos(&cursor) && ScreenToClient(window, &cursor);
    const bool opens = placed ? ticker_.OpensLinkAt(TickerCanvas::StripWidth(control_.ViewWidth()), PointerX(cursor.x))
                              : ticker_.OpensLink();
    if (!opens) return false;
    SetCursor(handCursor_);
    return true;
}

// IContextMenu ----------------------------------------------------------------

STDMETHODIMP TavrinoGadget::QueryContextMenu(HMENU menu, UINT, UINT firstCommand, UINT, UINT) {
    return ComBoundary([&] {
        // The string table's text is not terminated: it is copied with its length.
        const std::wstring text(StringResource(Module::Instance(), IDS_PAUSE));
        AppendMenuW(menu, MF_STRING, firstCommand, text.c_str());
        if (ticker_.Paused()) CheckMenuItem(menu, firstCommand, MF_BYCOMMAND | MF_CHECKED);
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::InvokeCommand(CMINVOKECOMMANDINFO* command) {
    if (command == nullptr) return E_INVALIDARG;
    // A verb is a command offset when it is no pointer to a text; "Pause" is offset 0.
    if (reinterpret_cast<UINT_PTR>(command->lpVerb) == 0) {
        ticker_.TogglePause();
        NotifyAccessible(EVENT_OBJECT_STATECHANGE);
    }
    return S_OK;
}

STDMETHODIMP TavrinoGadget::GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) {
    return E_NOTIMPL;
}

// The sidebar host ------------------------------------------------------------

HRESULT TavrinoGadget::OnSetClientSite() {
    IOleClientSite* site = control_.ClientSite();
    ComPtr<IHostPluginSettings> host;
    if (site == nullptr || FAILED(site->QueryInterface(__uuidof(IHostPluginSettings), host.PutVoid()))) return S_OK;
    const Bstr title(L"Tavrino");
    if (!title) return E_OUTOFMEMORY;
    host->SetTitle(title.Get());
    host->SetSmallestSize(SmallestStripWidth, StripHeight);
    host->SetLargestSize(LargestStripWidth, StripHeight);
    ComPtr<IPicture> picture;
    if (FAILED(MakeGadgetPicture(picture))) return E_FAIL;
    host->SetPicture(picture.Get());
    return S_OK;
}

STDMETHODIMP TavrinoGadget::OnCommand(LONG code) {
    if (code != AboutCommand) return S_OK;
    return ComBoundary([&] {
        ComPtr<IPicture> picture;
        if (FAILED(MakeGadgetPicture(picture))) return E_FAIL;
        IOleClientSite* site = control_.ClientSite();
        ComPtr<IHostUiServices> services;
        // Without the host's services there is no about box to show.
        if (site == nullptr || FAILED(site->QueryInterface(__uuidof(IHostUiServices), services.PutVoid())))
            return E_NOINTERFACE;
        services->ShowAboutBox(picture.Get(), AboutText);
        return S_OK;
    });
}

STDMETHODIMP TavrinoGadget::OnHostNotice(LONG) {
    return S_OK;
}

STDMETHODIMP TavrinoGadget::OnHostQuery(LONG) {
    return E_NOTIMPL;
}
