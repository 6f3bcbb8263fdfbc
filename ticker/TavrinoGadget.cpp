#include "ticker/TavrinoGadget.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "platform/Notice.h"
#include "platform/WideText.h"
#include "settings/SettingsStream.h"
#include "settings/UnitConversion.h"
#include "ticker/ComByteStream.h"
#include <algorithm>

namespace {
const ErrorSource GadgetErrors{__uuidof(ITavrinoGadget), L"Tavrino.TavrinoGadget.1"};
}  // namespace

TavrinoGadget::TavrinoGadget() = default;

HRESULT TavrinoGadget::Initialize() {
    // Without its notification window the control could never tick nor take
    // a message: such a control is not made at all.
    if (!notifyWindow_.Create([this](UINT message, WPARAM, LPARAM, LRESULT& result) { return HandleNotice(message, result); })) {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    tickTimer_.Attach(notifyWindow_.Handle());
    feedReader_ = std::make_unique<FeedReader>(notifyWindow_.Handle(), WM_TICKER_NEXT);
    feedReader_->RefreshPeriod = settings_.RefreshPeriod;
    currentMessage_ = feedReader_->NextMessage();
    TakeNextMessage();
    return S_OK;
}

void TavrinoGadget::FinalRelease() {
    feedReader_.reset();
    notifyWindow_.Destroy();
}

TavrinoGadget::~TavrinoGadget() {
    closing_ = true;
    // One signal of the auto-reset event ends one wait, so it is given until
    // each thread has ended; a thread that finds Closing set posts nothing.
    for (Thread& thread : waitThreads_) {
        do {
            wakeEvent_.Set();
        } while (!thread.WaitFor(10));
        thread.Join();
    }
}

bool TavrinoGadget::HandleNotice(UINT message, LRESULT& result) {
    switch (message) {
    case WM_TICKER_APPLY:
        ApplySettings();
        break;
    case WM_TICKER_NEXT:
        TakeNextMessage();
        break;
    case WM_TIMER:
        Tick();
        break;
    default:
        return false;
    }
    result = 0;
    return true;
}

UINT TavrinoGadget::TickPeriod(int32_t speed) {
    const int64_t period = 50 - 4 * int64_t(speed);
    return static_cast<UINT>(std::clamp<int64_t>(period, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
}

void TavrinoGadget::ApplySettings() {
    tickTimer_.Restart(TickPeriod(settings_.Speed));
    if (feedReader_) feedReader_->Restart(settings_.FeedList);
}

void TavrinoGadget::TakeNextMessage() {
    if (!feedReader_ || !readyForNext_) return;
    readyForNext_ = false;
    waitingBetweenMessages_ = false;
    scrollOffset_ = 0;
    currentMessage_ = feedReader_->NextMessage();
    if (currentMessage_.Text == std::u16string_view(PlaceholderText) ||
        currentMessage_.Text == std::u16string_view(NoSubscriptionsText))
        readyForNext_ = true;
}

void TavrinoGadget::StartWaitBetweenMessages() {
    waitingBetweenMessages_ = true;
    readyForNext_ = true;
    waitThreads_.remove_if([](Thread& thread) { return thread.WaitFor(0); });
    // The destructor ends and joins every wait thread, so the event outlives them.
    AutoResetEvent* wake = &wakeEvent_;
    // A negative delay waits not at all.
    const DWORD delay = settings_.Delay > 0 ? static_cast<DWORD>(settings_.Delay) : 0;
    const HWND window = notifyWindow_.Handle();
    const std::atomic<bool>* closing = &closing_;
    const bool started = Guarded(
        [&] {
            waitThreads_.emplace_back();
            if (waitThreads_.back().Start([wake, delay, window, closing] {
                    wake->Wait(delay);
                    if (!closing->load()) PostNotice(window, WM_TICKER_NEXT);
                }))
                return true;
            waitThreads_.pop_back();
            return false;
        },
        [](HRESULT) { return false; });
    // Without a thread the ticker would wait for ever: skip the delay instead.
    if (!started) PostNotice(window, WM_TICKER_NEXT);
}

void TavrinoGadget::Tick() {
    if (paused_ || waitingBetweenMessages_) return;
    // The repaint request belongs to the view, which joins with in-place activation.
}

void TavrinoGadget::SettingsTakeEffect() {
    if (feedReader_) feedReader_->RefreshPeriod = settings_.RefreshPeriod;
    PostNotice(notifyWindow_.Handle(), WM_TICKER_APPLY);
}

// ITavrinoGadget ------------------------------------------------------------
// A failure (only running out of memory can make one) also sets the error
// information that a script host shows.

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
        // Made in full before anything changes, so that running out of memory leaves the old list.
        std::u16string list = given.empty() ? DefaultFeedUrl() : std::u16string(given);
        settings_.FeedList.swap(list);
        readyForNext_ = true;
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
    settings_.RefreshPeriod = MinutesToMilliseconds(minutes);
    if (feedReader_) feedReader_->RefreshPeriod = settings_.RefreshPeriod;
    return S_OK;
}

STDMETHODIMP TavrinoGadget::get_DelayBetweenFeeds(INT* seconds) {
    if (seconds != nullptr) *seconds = MillisecondsToSeconds(settings_.Delay);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_DelayBetweenFeeds(INT seconds) {
    settings_.Delay = SecondsToMilliseconds(seconds);
    return S_OK;
}

STDMETHODIMP TavrinoGadget::get_SpeechSpeed(INT* speed) {
    if (speed != nullptr) *speed = settings_.Speed;
    return S_OK;
}

STDMETHODIMP TavrinoGadget::put_SpeechSpeed(INT speed) {
    settings_.Speed = speed;
    tickTimer_.Restart(TickPeriod(speed));
    return S_OK;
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

STDMETHODIMP TavrinoGadget::Save(IStream* stream, BOOL) {
    return ComBoundary([&] {
        if (stream == nullptr) return E_INVALIDARG;
        ComByteStream bytes(stream);
        return static_cast<HRESULT>(SaveSettings(bytes, settings_));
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
