#include "ticker/TavrinoGadget.h"
#include "platform/Notice.h"
#include "platform/WideText.h"
#include "settings/SettingsStream.h"
#include "settings/UnitConversion.h"
#include "ticker/ComByteStream.h"
#include <algorithm>

TavrinoGadget::TavrinoGadget() {
    notifyWindow_.Create([this](UINT message, WPARAM, LPARAM, LRESULT& result) { return HandleNotice(message, result); });
    tickTimer_.Attach(notifyWindow_.Handle());
    feedReader_ = std::make_unique<FeedReader>(notifyWindow_.Handle(), WM_TICKER_NEXT);
    feedReader_->RefreshPeriod = settings_.RefreshPeriod;
    currentMessage_ = feedReader_->NextMessage();
    TakeNextMessage();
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
    waitThreads_.emplace_back();
    const bool started = waitThreads_.back().Start([wake, delay, window, closing] {
        wake->Wait(delay);
        if (!closing->load()) PostNotice(window, WM_TICKER_NEXT);
    });
    if (!started) {
        // Without a thread the ticker would wait for ever: skip the delay instead.
        waitThreads_.pop_back();
        PostNotice(window, WM_TICKER_NEXT);
    }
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

STDMETHODIMP TavrinoGadget::get_FeedURLs(BSTR* value) {
    if (value == nullptr) return S_OK;
    const std::wstring_view list = AsWide(std::u16string_view(settings_.FeedList));
    *value = SysAllocStringLen(list.data(), static_cast<UINT>(list.size()));
    return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TavrinoGadget::put_FeedURLs(BSTR value) {
    try {
        const std::u16string_view given(value != nullptr ? AsUtf16(value) : u"", value != nullptr ? SysStringLen(value) : 0);
        settings_.FeedList = given.empty() ? DefaultFeedUrl() : std::u16string(given);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    readyForNext_ = true;
    if (feedReader_) feedReader_->Restart(settings_.FeedList);
    return S_OK;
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
    try {
        settings_ = FeedSettings();
    } catch (const std::bad_alloc&) {
        // The previous settings stay; the ticker still starts with them.
    }
    dirty_ = true;
    SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP TavrinoGadget::Load(IStream* stream) {
    try {
        if (stream != nullptr) {
            ComByteStream bytes(stream);
            if (LoadSettings(bytes, settings_)) dirty_ = false;
        } else {
            settings_.FeedList = DefaultFeedUrl();
        }
    } catch (const std::bad_alloc&) {
        // Whatever was read stands; the control still works with it.
    }
    SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP TavrinoGadget::Save(IStream* stream, BOOL) {
    if (stream == nullptr) return E_INVALIDARG;
    ComByteStream bytes(stream);
    try {
        return SaveSettings(bytes, settings_);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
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
