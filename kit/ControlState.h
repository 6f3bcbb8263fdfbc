#pragma once
#include "kit/ComPtr.h"
#include "kit/ControlHooks.h"
#include "kit/ControlWindow.h"
#include <ocidl.h>

// The state that the pieces of an ActiveX control share: the client site and
// its ambient dispatch, the in-place site and frame, the advise holders and
// the view advise sink, the extent, and the control's own window. It carries
// out what more than one interface leads to (activation in place, windowed
// or windowless, and its undoing; the repaint request; the messages of the
// window; a metafile rendering), and reaches the control through its hooks.
// Everything runs on the thread of the control's apartment.
class ControlState {
public:
    ControlState(const CLSID& classId, ControlHooks& hooks) : classId_(classId), hooks_(hooks) {}
    ~ControlState();
    ControlState(const ControlState&) = delete;
    ControlState& operator=(const ControlState&) = delete;

    const CLSID& ClassId() const { return classId_; }

    // Keeps the site (releasing the old one) and takes its ambient-property dispatch.
    void SetClientSite(IOleClientSite* site);
    IOleClientSite* ClientSite() const { return clientSite_.Get(); }
    IDispatch* AmbientDispatch() const { return ambient_.Get(); }

    // The extent in units of 0.01 mm; a control starts at 2 x 2 inches.
    const SIZEL& Extent() const { return extent_; }
    // Takes a new extent; a changed one recomposes the view and the data.
    void SetExtent(const SIZEL& extent);

    // Activation in place: windowless when the site offers it and agrees,
    // with a window of its own otherwise; a UI activation on top when asked.
    HRESULT InPlaceActivate(LONG verb, const RECT* position);
    HRESULT UIActivate();
    HRESULT UIDeactivate();
    HRESULT InPlaceDeactivate();
    HRESULT SetObjectRects(const RECT* position, const RECT* clip);
    // Deactivates, saves when asked to and dirty, tells the advise sinks and
    // lets go of the view advise sink.
    HRESULT Close(DWORD saveOption);
    // The control is going: its window goes and every site is let go of,
    // without telling anyone (no site holds the control any more).
    void Shutdown();
    // Hides the control: no longer UI active, its window hidden.
    void Hide();
    // Opens the property frame on the control's pages, owned by the window given.
    HRESULT ShowProperties(HWND owner);

    bool InPlaceActive() const { return inPlaceActive_; }
    bool UIActive() const { return uiActive_; }
    bool Windowless() const { return inPlaceActive_ && windowless_; }
    // The control's own window while it is active in place with one.
    HWND Window() const { return window_.Handle(); }
    // IOleWindow::GetWindow: the own window, or E_FAIL without one.
    HRESULT GetWindow(HWND* window) const {
        if (window == nullptr) return E_POINTER;
        *window = window_.Handle();
        return *window != nullptr ? S_OK : E_FAIL;
    }
    // The site's window, which a windowless control stands in; null when not active in place.
    HWND SiteWindow() const;
    // Where the control stands in the site's window (device pixels).
    const RECT& Position() const { return position_; }

    // Asks for the view to be drawn again through the channel of the state
    // the control is in: its window, the windowless site, or the view advise
    // sink. A windowless site that cannot invalidate gets a window instead.
    void RequestRepaint();
    // Draws the view now into the control's own window, when it is active in
    // place with one (the window is the control's to draw at any time);
    // otherwise asks for the repaint through the site.
    void Redraw();
    // The width of the view in device pixels: where it stands while active
    // in place, otherwise its extent at the screen's resolution.
    LONG ViewWidth() const;

    // A message that a windowless site forwards: the control's handlers;
    // false leaves it to the site's default handling.
    bool WindowlessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The view advise sink (IViewObject::SetAdvise).
    void SetViewAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink);
    void GetViewAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) const;

    // A call on the OLE or the data advise holder, made on first use.
    template <class Call>
    HRESULT OnOleAdviseHolder(Call&& call) {
        return OnHolder(oleAdvise_, CreateOleAdviseHolder, call);
    }
    template <class Call>
    HRESULT OnDataAdviseHolder(Call&& call) {
        return OnHolder(dataAdvise_, CreateDataAdviseHolder, call);
    }

    // A metafile picture of the view at the control's extent, drawn through the draw hook.
    HRESULT RenderMetafile(STGMEDIUM& medium);

private:
    template <class Holder, class Call>
    static HRESULT OnHolder(ComPtr<Holder>& holder, HRESULT(STDAPICALLTYPE* make)(Holder**), Call& call) {
        if (!holder) {
            const HRESULT made = make(holder.Put());
            if (FAILED(made)) return made;
        }
        // Kept for the call, which may let go of the control.
        const ComPtr<Holder> kept = holder;
        return call(kept.Get());
    }

    HRESULT EnterInPlace(const RECT* position);
    HRESULT TellSiteActive(bool windowless);
    void TellSiteInactive();
    bool CreateOwnWindow();
    // The windowless site refused to invalidate: activate again with a window.
    void SwitchToWindow();
    bool WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void FocusChanged(bool focused);
    void Paint();
    void DrawClient(HDC dc);
    static SIZE ScreenPixelsPerInch();
    void SendViewChange();

    const CLSID& classId_;
    ControlHooks& hooks_;
    ComPtr<IOleClientSite> clientSite_;
    ComPtr<IDispatch> ambient_;
    ComPtr<IOleInPlaceSite> inPlaceSite_;
    ComPtr<IOleInPlaceSiteEx> inPlaceSiteEx_;
    ComPtr<IOleInPlaceSiteWindowless> windowlessSite_;
    ComPtr<IOleInPlaceFrame> frame_;
    ComPtr<IOleInPlaceUIWindow> uiWindow_;
    ComPtr<IOleAdviseHolder> oleAdvise_;
    ComPtr<IDataAdviseHolder> dataAdvise_;
    ComPtr<IAdviseSink> viewSink_;
    DWORD viewAspects_ = 0;
    DWORD viewFlags_ = 0;
    SIZEL extent_{5080, 5080};
    RECT position_{};
    RECT clip_{};
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
    bool windowless_ = false;
    // A site whose windowless invalidation failed once is not offered windowless activation again.
    bool windowlessRefused_ = false;
    ControlWindow window_;
};
