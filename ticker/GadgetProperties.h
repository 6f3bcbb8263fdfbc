#pragma once
#include "settings/TickerOptions.h"
#include "ticker/GadgetFeedStatus.h"
#include <cstdint>
#include <functional>

class TavrinoGadget;

// The control's dispatch surface, its half that holds the settings: the
// feed list, the periods and the speed of ITavrinoGadget, which take effect
// at once, and the ticker's options. A change makes the control dirty.
class GadgetProperties : public GadgetFeedStatus {
public:
    // ITavrinoGadget
    STDMETHODIMP get_FeedURLs(BSTR* value) override;
    STDMETHODIMP put_FeedURLs(BSTR value) override;
    STDMETHODIMP get_FeedRefreshRate(INT* minutes) override;
    STDMETHODIMP put_FeedRefreshRate(INT minutes) override;
    STDMETHODIMP get_DelayBetweenFeeds(INT* seconds) override;
    STDMETHODIMP put_DelayBetweenFeeds(INT seconds) override;
    STDMETHODIMP get_SpeechSpeed(INT* speed) override;
    STDMETHODIMP put_SpeechSpeed(INT speed) override;

    // ITavrinoGadget2
    STDMETHODIMP get_PauseWhilePointing(VARIANT_BOOL* on) override;
    STDMETHODIMP put_PauseWhilePointing(VARIANT_BOOL on) override;
    STDMETHODIMP get_Shows(LONG* shows) override;
    STDMETHODIMP put_Shows(LONG shows) override;
    STDMETHODIMP get_SourceAndAge(VARIANT_BOOL* on) override;
    STDMETHODIMP put_SourceAndAge(VARIANT_BOOL on) override;
    STDMETHODIMP get_NewestFirst(VARIANT_BOOL* on) override;
    STDMETHODIMP put_NewestFirst(VARIANT_BOOL on) override;
    STDMETHODIMP get_RunPerFeed(LONG* count) override;
    STDMETHODIMP put_RunPerFeed(LONG count) override;
    STDMETHODIMP get_MaxAgeDays(LONG* days) override;
    STDMETHODIMP put_MaxAgeDays(LONG days) override;
    STDMETHODIMP get_Continuous(VARIANT_BOOL* on) override;
    STDMETHODIMP put_Continuous(VARIANT_BOOL on) override;

protected:
    ~GadgetProperties() = default;

private:
    // An option changed through the interface: stored, the control dirty, in effect at once.
    HRESULT ChangeOption(const std::function<void(TickerOptions&)>& change);
    // Stores a numeric setting; a new value makes the control dirty.
    void Change(int32_t& setting, int32_t value);

    virtual GadgetState& Shared() = 0;
    virtual TavrinoGadget& Control() = 0;
};
