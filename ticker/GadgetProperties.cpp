#include "ticker/GadgetProperties.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "platform/WideText.h"
#include "settings/FeedList.h"
#include "settings/UnitConversion.h"
#include "ticker/TavrinoGadget.h"

namespace {
const ErrorSource GadgetErrors{__uuidof(ITavrinoGadget), L"Tavrino.TavrinoGadget.1"};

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

void GadgetProperties::Change(int32_t& setting, int32_t value) {
    // A container that saves only dirty objects must hear of every change.
    if (setting != value) Shared().dirty = true;
    setting = value;
}

HRESULT GadgetProperties::ChangeOption(const std::function<void(TickerOptions&)>& change) {
    GadgetState& state = Shared();
    TickerOptions options = state.settings.Options;
    change(options);
    if (options == state.settings.Options) return S_OK;
    state.dirty = true;
    state.settings.Options = options;
    Control().OptionsTakeEffect();
    return S_OK;
}

// ITavrinoGadget ------------------------------------------------------------
// A failure (running out of memory, for the list or for the worker's
// thread) also sets the error information that a script host shows.

STDMETHODIMP GadgetProperties::get_FeedURLs(BSTR* value) {
    return ComBoundary(GadgetErrors, [&] {
        if (value == nullptr) return S_OK;
        *value = nullptr;
        Bstr copy(AsWide(std::u16string_view(Shared().settings.FeedList)));
        if (!copy) return E_OUTOFMEMORY;
        *value = copy.Detach();
        return S_OK;
    });
}

STDMETHODIMP GadgetProperties::put_FeedURLs(BSTR value) {
    return ComBoundary(GadgetErrors, [&] {
        GadgetState& state = Shared();
        const std::u16string_view given(value != nullptr ? AsUtf16(value) : u"", value != nullptr ? SysStringLen(value) : 0);
        // A list that the settings stream could not take back is refused, the old one kept.
        if (given.size() > MaxFeedListUnits) return E_INVALIDARG;
        // Made in full before anything changes, so that running out of memory leaves the old list.
        std::u16string list = given.empty() ? DefaultFeedUrl() : std::u16string(given);
        if (list != state.settings.FeedList) state.dirty = true;
        state.settings.FeedList.swap(list);
        state.ticker.FeedListChanged();
        state.history.Clear();
        // A worker that cannot start (no memory, no thread) is reported; the
        // list stays stored and the next change or load starts it.
        if (state.reader && !state.reader->Restart(state.settings.FeedList)) return E_OUTOFMEMORY;
        return S_OK;
    });
}

STDMETHODIMP GadgetProperties::get_FeedRefreshRate(INT* minutes) {
    if (minutes != nullptr) *minutes = MillisecondsToMinutes(Shared().settings.RefreshPeriod);
    return S_OK;
}

STDMETHODIMP GadgetProperties::put_FeedRefreshRate(INT minutes) {
    Change(Shared().settings.RefreshPeriod, MinutesToMilliseconds(minutes));
    Control().GiveReaderThePeriod();
    return S_OK;
}

STDMETHODIMP GadgetProperties::get_DelayBetweenFeeds(INT* seconds) {
    if (seconds != nullptr) *seconds = MillisecondsToSeconds(Shared().settings.Delay);
    return S_OK;
}

STDMETHODIMP GadgetProperties::put_DelayBetweenFeeds(INT seconds) {
    Change(Shared().settings.Delay, SecondsToMilliseconds(seconds));
    return S_OK;
}

STDMETHODIMP GadgetProperties::get_SpeechSpeed(INT* speed) {
    if (speed != nullptr) *speed = Shared().settings.Speed;
    return S_OK;
}

STDMETHODIMP GadgetProperties::put_SpeechSpeed(INT speed) {
    Change(Shared().settings.Speed, speed);
    Control().RestartTicking();
    return S_OK;
}

// ITavrinoGadget2 -----------------------------------------------------------

// Kept for the control's life only: the settings stream does not carry it.
STDMETHODIMP GadgetProperties::get_PauseWhilePointing(VARIANT_BOOL* on) {
    return ReadFlag(Shared().ticker.PauseWhilePointing(), on);
}

STDMETHODIMP GadgetProperties::put_PauseWhilePointing(VARIANT_BOOL on) {
    Shared().ticker.SetPauseWhilePointing(on != VARIANT_FALSE);
    return S_OK;
}

// The ticker's options: kept in the settings stream; a value outside an
// option's range is E_INVALIDARG and changes nothing.

STDMETHODIMP GadgetProperties::get_Shows(LONG* shows) {
    return ReadNumber(static_cast<int32_t>(Shared().settings.Options.Shows), shows);
}

STDMETHODIMP GadgetProperties::put_Shows(LONG shows) {
    if (!ValidShows(shows)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.Shows = static_cast<MessageShows>(shows); });
}

STDMETHODIMP GadgetProperties::get_SourceAndAge(VARIANT_BOOL* on) { return ReadFlag(Shared().settings.Options.SourceAndAge, on); }

STDMETHODIMP GadgetProperties::put_SourceAndAge(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.SourceAndAge = on != VARIANT_FALSE; });
}

STDMETHODIMP GadgetProperties::get_NewestFirst(VARIANT_BOOL* on) { return ReadFlag(Shared().settings.Options.NewestFirst, on); }

STDMETHODIMP GadgetProperties::put_NewestFirst(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.NewestFirst = on != VARIANT_FALSE; });
}

STDMETHODIMP GadgetProperties::get_RunPerFeed(LONG* count) { return ReadNumber(Shared().settings.Options.RunPerFeed, count); }

STDMETHODIMP GadgetProperties::put_RunPerFeed(LONG count) {
    if (!ValidRunPerFeed(count)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.RunPerFeed = count; });
}

STDMETHODIMP GadgetProperties::get_MaxAgeDays(LONG* days) { return ReadNumber(Shared().settings.Options.MaxAgeDays, days); }

STDMETHODIMP GadgetProperties::put_MaxAgeDays(LONG days) {
    if (!ValidMaxAgeDays(days)) return E_INVALIDARG;
    return ChangeOption([&](TickerOptions& options) { options.MaxAgeDays = days; });
}

STDMETHODIMP GadgetProperties::get_Continuous(VARIANT_BOOL* on) { return ReadFlag(Shared().settings.Options.Continuous, on); }

STDMETHODIMP GadgetProperties::put_Continuous(VARIANT_BOOL on) {
    return ChangeOption([&](TickerOptions& options) { options.Continuous = on != VARIANT_FALSE; });
}
