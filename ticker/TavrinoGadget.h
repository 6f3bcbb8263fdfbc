#pragma once
#include "feeds/FeedReader.h"
#include "kit/ComPtr.h"
#include "kit/Dual.h"
#include "kit/Implements.h"
#include "kit/MessageWindow.h"
#include "kit/ProvidesClassInfo.h"
#include "kit/SupportsErrorInfo.h"
#include "platform/AutoResetEvent.h"
#include "platform/Thread.h"
#include "platform/TickTimer.h"
#include "settings/FeedSettings.h"
#include "ticker/TavrinoTypeLibrary.h"
#include "ticker/TickerNotices.h"
#include <ocidl.h>
#include <atomic>
#include <list>
#include <memory>

// Posted to the notification window after InitNew and Load (WM_APP + 1).
inline constexpr UINT WM_TICKER_APPLY = 32769;

// The second text that, like "Connecting...", only holds the place of a message.
inline constexpr char16_t NoSubscriptionsText[] = u"No feed subscriptions. Please add feeds, using <Options>.";

// The ticker control: its settings, persistence and timing. It shows one
// message at a time, takes the next from the feed reader's store when told
// to, and talks to its background threads only through posted notices.
class TavrinoGadget final
    : public implements<TavrinoGadget, dual<ITavrinoGadget, TavrinoTypeLibrary>, via<IDispatch, ITavrinoGadget>,
                        IObjectWithSite, IPersistStreamInit, ISpecifyPropertyPages, via<IPersist, IPersistStreamInit>,
                        supports_error_info<ITavrinoGadget>, via<IProvideClassInfo, IProvideClassInfo2>,
                        provides_class_info<TavrinoGadget, TavrinoTypeLibrary>> {
public:
    TavrinoGadget();
    ~TavrinoGadget();
    // Makes the notification window and the feed reader; a control without them is not made.
    HRESULT Initialize();
    // Stops the feed worker and destroys the notification window while the object is whole.
    void FinalRelease();

    // ITavrinoGadget
    STDMETHODIMP get_FeedURLs(BSTR* value) override;
    STDMETHODIMP put_FeedURLs(BSTR value) override;
    STDMETHODIMP get_FeedRefreshRate(INT* minutes) override;
    STDMETHODIMP put_FeedRefreshRate(INT minutes) override;
    STDMETHODIMP get_DelayBetweenFeeds(INT* seconds) override;
    STDMETHODIMP put_DelayBetweenFeeds(INT seconds) override;
    STDMETHODIMP get_SpeechSpeed(INT* speed) override;
    STDMETHODIMP put_SpeechSpeed(INT speed) override;

    // IObjectWithSite
    STDMETHODIMP SetSite(IUnknown* site) override;
    STDMETHODIMP GetSite(REFIID iid, void** site) override;

    // IPersist, IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

    // Handler of WM_TICKER_APPLY: the tick timer from the speed, then the worker on the feed list.
    void ApplySettings();
    // Handler of WM_TICKER_NEXT: the next message, when the control is ready for one.
    void TakeNextMessage();
    // The text has left the strip: wait for the delay, then ask for the next message.
    void StartWaitBetweenMessages();
    // Handler of the tick timer.
    void Tick();

    // The tick period for a speed: 50 - 4 x speed ms, kept within what a window timer takes.
    static UINT TickPeriod(int32_t speed);

    const FeedMessage& CurrentMessage() const { return currentMessage_; }
    bool ReadyForNext() const { return readyForNext_; }
    bool WaitingBetweenMessages() const { return waitingBetweenMessages_; }
    bool Paused() const { return paused_; }
    int32_t ScrollOffset() const { return scrollOffset_; }
    const FeedSettings& Settings() const { return settings_; }
    HWND NotifyWindow() const { return notifyWindow_.Handle(); }
    FeedReader* Reader() const { return feedReader_.get(); }

private:
    bool HandleNotice(UINT message, LRESULT& result);
    void SettingsTakeEffect();

    FeedMessage currentMessage_;
    int32_t scrollOffset_ = 0;
    bool readyForNext_ = true;
    bool waitingBetweenMessages_ = false;
    bool paused_ = false;
    std::atomic<bool> closing_{false};
    bool dirty_ = false;
    FeedSettings settings_;
    MessageWindow notifyWindow_;
    TickTimer tickTimer_;
    std::unique_ptr<FeedReader> feedReader_;
    AutoResetEvent wakeEvent_;
    // Every wait thread that may still run; each is ended and joined before the control goes.
    std::list<Thread> waitThreads_;
    ComPtr<IUnknown> site_;
};
