#pragma once
#include "feeds/worker/FeedReader.h"
#include "kit/ComPtr.h"
#include "kit/ControlHooks.h"
#include "kit/ControlState.h"
#include "kit/DataObject.h"
#include "kit/Dual.h"
#include "kit/Implements.h"
#include "kit/InPlaceActiveObject.h"
#include "kit/InPlaceObject.h"
#include "kit/MessageWindow.h"
#include "kit/OleControl.h"
#include "kit/OleObject.h"
#include "kit/ProvidesClassInfo.h"
#include "kit/QuickActivate.h"
#include "kit/SupportsErrorInfo.h"
#include "kit/ViewObject.h"
#include "platform/TickTimer.h"
#include "platform/WindowHandle.h"
#include "settings/FeedSettings.h"
#include "ticker/SidebarHostInterfaces.h"
#include "ticker/MessageHistory.h"
#include "ticker/TavrinoTypeLibrary.h"
#include "ticker/TickerAccessible.h"
#include "ticker/TickerCanvas.h"
#include "ticker/TickerNotices.h"
#include "ticker/TickerState.h"
#include <ocidl.h>
#include <shobjidl.h>
#include <functional>
#include <memory>

// Posted to the notification window after InitNew and Load (WM_APP + 1).
inline constexpr UINT WM_TICKER_APPLY = 32769;

// The ticker control: its settings and persistence, its timing, the strip it
// paints, the pointer, the keyboard and the "Pause" menu, what it tells
// screen readers, and what it tells the sidebar host. It shows one message at a time, takes the next from the feed
// reader's store when told to, and talks to its background threads only
// through posted notices. The ActiveX control behaviour comes from the
// kit's pieces, which share the control state.
class TavrinoGadget final
    : public implements<TavrinoGadget, dual<ITavrinoGadget2, TavrinoTypeLibrary>, via<ITavrinoGadget, ITavrinoGadget2>,
                        via<IDispatch, ITavrinoGadget2>,
                        IObjectWithSite, IPersistStreamInit, ISpecifyPropertyPages, via<IPersist, IPersistStreamInit>,
                        IPluginCommandSink, view_object<TavrinoGadget>, via<IViewObject2, view_object<TavrinoGadget>>,
                        via<IViewObject, view_object<TavrinoGadget>>, in_place_object<TavrinoGadget>,
                        via<IOleInPlaceObject, in_place_object<TavrinoGadget>>,
                        via<IOleWindow, in_place_object<TavrinoGadget>>, in_place_active_object<TavrinoGadget>,
                        ole_control<TavrinoGadget>, ole_object<TavrinoGadget>, supports_error_info<ITavrinoGadget, ITavrinoGadget2>,
                        quick_activate<TavrinoGadget>, data_object<TavrinoGadget>,
                        via<IProvideClassInfo, IProvideClassInfo2>, provides_class_info<TavrinoGadget, TavrinoTypeLibrary>,
                        IContextMenu>,
      private ControlHooks,
      private AccessibleTicker {
public:
    TavrinoGadget();
    ~TavrinoGadget();
    // Makes the notification window and the feed reader; a control without them is not made.
    HRESULT Initialize();
    // Stops the feed worker and destroys the windows while the object is whole.
    void FinalRelease();

    // The state the kit's pieces share.
    ControlState& State() { return control_; }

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
    STDMETHODIMP get_FeedCount(LONG* count) override;
    STDMETHODIMP get_FeedAddress(LONG index, BSTR* address) override;
    STDMETHODIMP get_FeedOutcome(LONG index, BSTR* outcome) override;
    STDMETHODIMP get_FeedTime(LONG index, DATE* time) override;
    STDMETHODIMP get_FeedMessageCount(LONG index, LONG* count) override;
    STDMETHODIMP get_PauseWhilePointing(VARIANT_BOOL* on) override;
    STDMETHODIMP put_PauseWhilePointing(VARIANT_BOOL on) override;
    STDMETHODIMP get_FeedStatusRows(VARIANT* rows) override;
    STDMETHODIMP RefreshNow() override;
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

    // IPluginCommandSink
    STDMETHODIMP OnCommand(LONG code) override;
    STDMETHODIMP OnHostNotice(LONG value) override;
    STDMETHODIMP OnHostQuery(LONG value) override;

    // IContextMenu
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstCommand, UINT lastCommand, UINT flags) override;
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* command) override;
    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name, UINT size) override;

    // IOleInPlaceActiveObject: the keys of the strip, for a container that routes keys this way.
    STDMETHODIMP TranslateAccelerator(LPMSG message) override;

    // The control's hooks into the kit: drawing, its window's messages, the client site.
    HRESULT OnDraw(HDC dc, const RECT& bounds) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    HRESULT OnSetClientSite() override;
    IUnknown* ControlUnknown() override { return ControllingUnknown(); }

    // Handler of WM_TICKER_APPLY: the tick timer from the speed, then the worker on the feed list.
    void ApplySettings();
    // Handler of WM_TICKER_NEXT: the next message, when the control is ready for one.
    void TakeNextMessage();
    // The text has left the strip: wait for the delay, then ask for the next message.
    void StartWaitBetweenMessages();
    // Handler of the tick timer, the only thing that moves the text: one
    // pixel on, or the wait once the text has left the strip; then the frame,
    // drawn straight into the control's own window where it has one, else
    // asked for through the channel of the activation state.
    void Tick();
    // A press of the left button: the current message's web link goes to the browser.
    void OpenCurrentLink() override;
    // A click x pixels from the strip's left edge: the link of the message there.
    void OpenLinkAt(int64_t x);
    // WM_SETCURSOR: the hand over a message whose link a click opens; false leaves the arrow.
    bool ShowLinkCursor();
    // A key pressed while the strip has the focus: Space toggles Pause,
    // Enter opens the link as a click does, Right and Left show the next
    // and the previous message, Shift+F10 and the menu key ask
    // the container for the context menu at the strip. True when it was one
    // of them (or the release of the menu key, which then goes no further).
    bool KeyMessage(UINT message, WPARAM key, LPARAM flags);
    // The pointer moved over the strip; the leave notice is asked for once.
    void PointerMoved();

    // The tick period for a speed: 50 - 4 x speed ms, kept within what a window timer takes.
    static UINT TickPeriod(int32_t speed);

    const FeedMessage& CurrentMessage() const { return ticker_.CurrentMessage(); }
    bool ReadyForNext() const { return ticker_.ReadyForNext(); }
    bool WaitingBetweenMessages() const { return ticker_.WaitingBetweenMessages(); }
    bool Paused() const { return ticker_.Paused(); }
    bool PointerOver() const { return ticker_.PointerOver(); }
    int32_t ScrollOffset() const { return ticker_.ScrollOffset(); }
    const FeedSettings& Settings() const { return settings_; }
    HWND NotifyWindow() const { return notifyWindow_.Handle(); }
    FeedReader* Reader() const { return feedReader_.get(); }

private:
    bool HandleNotice(UINT message, WPARAM wParam, LRESULT& result);
    // The message after the one shown: the next of those shown before, else the store's next.
    FeedMessage NextOfRound();
    // Shows a message from the right edge and tells screen readers its name.
    void ShowMessage(FeedMessage message);
    // Right and Left: the next or the previous message at once.
    void StepMessage(bool forward);
    void OpenLink(const SharedText& link);
    // The tooltip of the control's own window, made when the pointer first comes.
    void MakeTooltip(HWND window);
    // TTN_GETDISPINFO from the tooltip: the details of the message under the pointer; false for any other notice.
    bool TooltipText(LPARAM notice);
    // A pointer's x in the client area the control's messages use, from the strip's left edge.
    int64_t PointerX(int clientX) const;
    // The next message of the store's round, as the options have it read.
    FeedMessage TakeFromStore();
    // The continuous flow: the next message follows the line.
    void FollowWithNextMessage(int64_t stripWidth, int64_t lineWidth);
    // The status of the feed at index, for a member of ITavrinoGadget2 whose result goes to out.
    HRESULT WithFeedStatus(LONG index, void* out, const std::function<HRESULT(const FeedStatus&)>& answer);
    void SettingsTakeEffect();
    // The options reach the store's round, the reader's count and the ticker's flow.
    void OptionsTakeEffect();
    // An option changed through the interface: stored, the control dirty, in effect at once.
    HRESULT ChangeOption(const std::function<void(TickerOptions&)>& change);
    // The reader waits between passes within sane bounds, whatever is stored.
    void GiveReaderThePeriod();
    // Stores a numeric setting; a new value makes the control dirty.
    void Change(int32_t& setting, int32_t value);
    // The container's context menu at the strip's lower left corner.
    void RequestMenuAtStrip();
    // A windowless control gets no leave notice: the pointer is looked for at each tick.
    void CheckPointerStillOver();
    // Tells screen readers that a property of the strip changed.
    void NotifyAccessible(DWORD event) const;
    LRESULT AccessibleObject(WPARAM flags);

    // AccessibleTicker
    const TickerState& Ticker() const override { return ticker_; }
    HWND TickerWindow() const override { return control_.Window(); }
    void TakeFocus() override;

    ControlState control_;
    TickerState ticker_;
    MessageHistory history_;
    TickerCanvas canvas_;
    HCURSOR handCursor_ = nullptr;
    bool dirty_ = false;
    FeedSettings settings_;
    MessageWindow notifyWindow_;
    TickTimer tickTimer_;  // timer 0 of the notification window
    // The notification window's timer that ends the wait between two messages.
    static constexpr UINT_PTR WaitTimer = 1;
    std::unique_ptr<FeedReader> feedReader_;
    ComPtr<IUnknown> site_;
    bool trackingLeave_ = false;
    WindowHandle tooltip_;
    std::wstring tooltipText_;
    // The message last taken was the last of its round.
    bool roundEnded_ = false;
    // The menu key, or F10, whose release the strip keeps to itself.
    WPARAM menuKeyDown_ = 0;
    ComPtr<TickerAccessible> accessible_;
};
