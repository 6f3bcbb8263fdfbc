/*
 * Carries a control between inactive, in-place active and UI active, and routes drawing, messages
 * and notices to match the state. Activation asks the client site for its in-place interfaces,
 * tells the site, then either stays windowless or makes a window whose messages come back through
 * WindowMessage. Window painting and metafile rendering both end in the OnDraw hook. The activity
 * flags and held sites are shared by nearly all of it and change in a fixed order, because a call
 * to the host may come back in before it returns.
 */
#include "kit/ControlState.h"
#include "kit/PropertyFrame.h"
#include "kit/TaskMemory.h"
#include "platform/GdiObjectHandle.h"
#include "platform/GlobalMemoryHandle.h"
#include "platform/Himetric.h"
#include "platform/MetafileHandle.h"
#include "platform/PaintScope.h"
#include "platform/WindowDc.h"
#include <utility>

namespace {

// A metafile being recorded; one that is never finished is thrown away.
class MetafileRecording {
public:
    MetafileRecording() : dc_(CreateMetaFileW(nullptr)) {}
    ~MetafileRecording() {
        // Closing the context yields a metafile that must itself be deleted, so an early return
        // leaks neither.
        if (dc_ != nullptr) DeleteMetaFile(CloseMetaFile(dc_));
    }
    MetafileRecording(const MetafileRecording&) = delete;
    MetafileRecording& operator=(const MetafileRecording&) = delete;
    HDC Dc() const { return dc_; }
    // Emptying dc_ keeps the destructor from closing the context a second time; the caller owns
    // the metafile returned, which is null on failure.
    HMETAFILE Finish() { return CloseMetaFile(std::exchange(dc_, nullptr)); }

private:
    HDC dc_;
};

}  // namespace

ControlState::~ControlState() {
    // The window goes before the members, since its message handler captures this object and uses
    // them.
    window_.Destroy();
}

void ControlState::SetClientSite(IOleClientSite* site) {
    clientSite_ = ComPtr<IOleClientSite>(site);
    // Cleared first because the new site may be null or offer no IDispatch; the old site's ambient
    // properties must not outlive it.
    ambient_.Reset();
    // A refusal belongs to one site, so the next may be asked for windowless activation again.
    windowlessRefused_ = false;
    if (site != nullptr) site->QueryInterface(IID_IDispatch, ambient_.PutVoid());
}

void ControlState::SetExtent(const SIZEL& extent) {
    const bool changed = extent.cx != extent_.cx || extent.cy != extent_.cy;
    // Stored before anyone is told, so that a sink asking for the size or a rendering during the
    // notice gets the new extent.
    extent_ = extent;
    if (!changed) return;
    if (dataAdvise_) {
        ComPtr<IDataObject> data;
        if (SUCCEEDED(hooks_.ControlUnknown()->QueryInterface(IID_IDataObject, data.PutVoid())))
            dataAdvise_->SendOnDataChange(data.Get(), 0, 0);
    }
    RequestRepaint();
}

HRESULT ControlState::InPlaceActivate(LONG verb, const RECT* position) {
    if (!clientSite_) return E_UNEXPECTED;
    // When already active, the position is ignored and only a UI activation can follow; other
    // verbs then succeed without doing anything.
    if (!inPlaceActive_) {
        const HRESULT entered = EnterInPlace(position);
        if (FAILED(entered)) return entered;
    }
    if (verb == OLEIVERB_UIACTIVATE) return UIActivate();
    return S_OK;
}

HRESULT ControlState::EnterInPlace(const RECT* position) {
    ComPtr<IOleInPlaceSite> site;
    HRESULT result = clientSite_.As(IID_IOleInPlaceSite, site);
    if (FAILED(result)) return result;
    // S_FALSE is the site's way of saying no and would pass a SUCCEEDED test, hence the comparison
    // with S_OK.
    if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
    inPlaceSite_ = site;
    // This interface is optional; when it stays null, TellSiteActive and TellSiteInactive use the
    // plain in-place site.
    site.As(IID_IOleInPlaceSiteEx, inPlaceSiteEx_);
    ComPtr<IOleInPlaceSiteWindowless> windowless;
    if (!windowlessRefused_ && SUCCEEDED(site.As(IID_IOleInPlaceSiteWindowless, windowless)) &&
        windowless->CanWindowlessActivate() == S_OK)
        windowlessSite_ = windowless;
    result = TellSiteActive(static_cast<bool>(windowlessSite_));
    // The site did not accept, so the pointers are dropped without a deactivation notice and the
    // control remains inactive.
    if (FAILED(result)) {
        windowlessSite_.Reset();
        inPlaceSiteEx_.Reset();
        inPlaceSite_.Reset();
        return result;
    }
    inPlaceActive_ = true;
    windowless_ = static_cast<bool>(windowlessSite_);

    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof(frameInfo);
    RECT where{}, clip{};
    // The site's rectangles win over the caller's. If the site gives none and position is null,
    // those from an earlier activation stay.
    if (SUCCEEDED(site->GetWindowContext(frame_.Put(), uiWindow_.Put(), &where, &clip, &frameInfo))) {
        position_ = where;
        clip_ = clip;
    } else if (position != nullptr) {
        position_ = clip_ = *position;
    }

    if (windowless_) {
        // The first paint is asked for at once; a site that cannot invalidate
        // could never show a moving view without a window.
        ComPtr<IOleInPlaceSiteWindowless> asked = windowlessSite_;
        if (FAILED(asked->InvalidateRect(&position_, TRUE))) SwitchToWindow();
    } else if (!CreateOwnWindow()) {
        // The site has already been told of the activation, so the full deactivation is run to
        // tell it of the end.
        InPlaceDeactivate();
        return E_FAIL;
    }
    // SwitchToWindow returns nothing; its failure shows only in this flag having been cleared.
    if (!inPlaceActive_) return E_FAIL;
    if (clientSite_) clientSite_->ShowObject();
    return S_OK;
}

HRESULT ControlState::TellSiteActive(bool windowless) {
    if (inPlaceSiteEx_) {
        BOOL noRedraw = FALSE;
        // Only the extended call can carry ACTIVATE_WINDOWLESS. The noRedraw answer is not used.
        return inPlaceSiteEx_->OnInPlaceActivateEx(&noRedraw, windowless ? ACTIVATE_WINDOWLESS : 0);
    }
    return inPlaceSite_->OnInPlaceActivate();
}

void ControlState::TellSiteInactive() {
    if (ComPtr<IOleInPlaceSiteEx> siteEx = inPlaceSiteEx_)
        siteEx->OnInPlaceDeactivateEx(TRUE);
    else if (ComPtr<IOleInPlaceSite> site = inPlaceSite_)
        site->OnInPlaceDeactivate();
}

void ControlState::SwitchToWindow() {
    // Set first and kept until the next SetClientSite, so a later activation at this site goes
    // straight to a window.
    windowlessRefused_ = true;
    const bool wasUIActive = uiActive_;
    // Must run while windowless_ is still true, or the windowless site would not be told that the
    // focus is given up.
    UIDeactivate();
    TellSiteInactive();
    windowless_ = false;
    windowlessSite_.Reset();
    // The site hears a deactivation and then a windowed activation, while inPlaceActive_ stays
    // true throughout. If it refuses the second, the state is cleared here without another
    // deactivation notice.
    if (FAILED(TellSiteActive(false))) {
        inPlaceActive_ = false;
        inPlaceSiteEx_.Reset();
        inPlaceSite_.Reset();
        frame_.Reset();
        uiWindow_.Reset();
        return;
    }
    if (!CreateOwnWindow()) {
        InPlaceDeactivate();
        return;
    }
    if (wasUIActive) UIActivate();
}

bool ControlState::CreateOwnWindow() {
    HWND parent = nullptr;
    if (!inPlaceSite_ || FAILED(inPlaceSite_->GetWindow(&parent)) || parent == nullptr) return false;
    if (!window_.Create(parent, position_, [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return WindowMessage(message, wParam, lParam, result);
        }))
        return false;
    // The window was created at the full position; this call adds the clip region. Passing the
    // members themselves only assigns them to themselves.
    SetObjectRects(&position_, &clip_);
    return true;
}

HRESULT ControlState::UIActivate() {
    // InPlaceActivate calls back here once the control is active, so this goes round at most once
    // per successful entry.
    if (!inPlaceActive_) return InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr);
    if (uiActive_) return S_OK;
    ComPtr<IOleInPlaceSite> site = inPlaceSite_;
    // A site that declines leaves the control in-place active only, and the caller still gets
    // S_OK.
    if (inPlaceSiteEx_ && inPlaceSiteEx_->RequestUIActivate() != S_OK) return S_OK;
    // Set before the calls out, since SetFocus delivers WM_SETFOCUS at once and hosts may call
    // back; a nested UIActivate then returns early.
    uiActive_ = true;
    site->OnUIActivate();
    if (windowless_) {
        if (windowlessSite_) windowlessSite_->SetFocus(TRUE);
    } else if (HWND window = window_.Handle(); window != nullptr && GetFocus() != window) {
        SetFocus(window);
    }
    ComPtr<IOleInPlaceActiveObject> active;
    hooks_.ControlUnknown()->QueryInterface(IID_IOleInPlaceActiveObject, active.PutVoid());
    // The local reference keeps the frame alive if a call back into the control resets the member.
    if (ComPtr<IOleInPlaceFrame> frame = frame_) {
        frame->SetActiveObject(active.Get(), nullptr);
        // A null border space asks for no toolbar room around the document.
        frame->SetBorderSpace(nullptr);
    }
    if (ComPtr<IOleInPlaceUIWindow> uiWindow = uiWindow_) {
        uiWindow->SetActiveObject(active.Get(), nullptr);
        uiWindow->SetBorderSpace(nullptr);
    }
    return S_OK;
}

HRESULT ControlState::UIDeactivate() {
    if (!uiActive_) return S_OK;
    // Cleared first, so a nested deactivation from one of the calls below ends at the test above.
    uiActive_ = false;
    if (ComPtr<IOleInPlaceFrame> frame = frame_) frame->SetActiveObject(nullptr, nullptr);
    if (ComPtr<IOleInPlaceUIWindow> uiWindow = uiWindow_) uiWindow->SetActiveObject(nullptr, nullptr);
    if (windowless_ && windowlessSite_) windowlessSite_->SetFocus(FALSE);
    if (ComPtr<IOleInPlaceSite> site = inPlaceSite_) site->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT ControlState::InPlaceDeactivate() {
    if (!inPlaceActive_) return S_OK;
    // Comes first because it needs the frame and site pointers that are released below.
    UIDeactivate();
    // With the flag down before the window goes, FocusChanged stays silent and nested
    // deactivations return at once.
    inPlaceActive_ = false;
    window_.Destroy();
    TellSiteInactive();
    windowless_ = false;
    windowlessSite_.Reset();
    inPlaceSiteEx_.Reset();
    inPlaceSite_.Reset();
    frame_.Reset();
    uiWindow_.Reset();
    return S_OK;
}

HRESULT ControlState::SetObjectRects(const RECT* position, const RECT* clip) {
    if (position == nullptr) return E_POINTER;
    position_ = *position;
    clip_ = clip != nullptr ? *clip : *position;
    HWND window = window_.Handle();
    // Without a window, as when windowless, storing the rectangles is all there is to do; repaints
    // and ViewWidth read them.
    if (window == nullptr) return S_OK;
    SetWindowPos(window, nullptr, position_.left, position_.top, position_.right - position_.left,
                 position_.bottom - position_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The part of the window outside the clip rectangle is cut away.
    RECT visible{};
    IntersectRect(&visible, &position_, &clip_);
    if (EqualRect(&visible, &position_)) {
        // A null region removes an earlier clip, so the whole window shows again.
        SetWindowRgn(window, nullptr, TRUE);
    } else {
        // Window regions count from the window's own corner. Position (10,10,110,60) with clip
        // (0,0,60,60) meets in (10,10,60,60), which becomes (0,0,50,50).
        OffsetRect(&visible, -position_.left, -position_.top);
        RegionHandle region(CreateRectRgnIndirect(&visible));
        if (region && SetWindowRgn(window, region.Get(), TRUE)) region.Release();  // the window owns it now
    }
    return S_OK;
}

HRESULT ControlState::Close(DWORD saveOption) {
    InPlaceDeactivate();
    // Both options save without asking the user; OLECLOSE_NOSAVE skips this block.
    if ((saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE) && clientSite_) {
        ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(hooks_.ControlUnknown()->QueryInterface(IID_IPersistStreamInit, persist.PutVoid())) &&
            persist->IsDirty() == S_OK) {
            ComPtr<IOleClientSite> site = clientSite_;
            site->SaveObject();
            if (oleAdvise_) oleAdvise_->SendOnSave();
        }
    }
    if (ComPtr<IOleAdviseHolder> holder = oleAdvise_) holder->SendOnClose();
    viewSink_.Reset();
    viewAspects_ = viewFlags_ = 0;
    return S_OK;
}

void ControlState::Shutdown() {
    window_.Destroy();
    inPlaceActive_ = uiActive_ = windowless_ = false;
    windowlessSite_.Reset();
    inPlaceSiteEx_.Reset();
    inPlaceSite_.Reset();
    frame_.Reset();
    uiWindow_.Reset();
    viewSink_.Reset();
    oleAdvise_.Reset();
    dataAdvise_.Reset();
    ambient_.Reset();
    clientSite_.Reset();
}

void ControlState::Hide() {
    UIDeactivate();
    // The control stays in-place active, which is why Redraw tests the window's visibility.
    if (HWND window = window_.Handle()) ShowWindow(window, SW_HIDE);
}

HRESULT ControlState::ShowProperties(HWND owner) {
    TaskMemory<OLECHAR> caption;
    // Without a registered name the caption stays null and the frame opens with an empty title.
    OleRegGetUserType(classId_, USERCLASSTYPE_SHORT, caption.Put());
    // Our own frame: the platform's standard one under Wine never applies a page.
    return ShowObjectPages(owner, hooks_.ControlUnknown(), caption ? caption.Get() : L"");
}

HWND ControlState::SiteWindow() const {
    HWND window = nullptr;
    if (!inPlaceSite_ || FAILED(inPlaceSite_->GetWindow(&window))) return nullptr;
    return window;
}

void ControlState::RequestRepaint() {
    if (inPlaceActive_) {
        if (windowless_) {
            ComPtr<IOleInPlaceSiteWindowless> site = windowlessSite_;
            if (site && FAILED(site->InvalidateRect(&position_, TRUE))) SwitchToWindow();
        } else if (HWND window = window_.Handle()) {
            InvalidateRect(window, nullptr, TRUE);
        }
        // While active, the view advise sink is not told, even if there is no window to
        // invalidate.
        return;
    }
    SendViewChange();
}

void ControlState::Redraw() {
    HWND window = window_.Handle();
    if (!inPlaceActive_ || windowless_ || window == nullptr) {
        RequestRepaint();
        return;
    }
    // A hidden window is painted when it shows again.
    if (!IsWindowVisible(window)) return;
    const WindowDc dc(window);
    if (!dc) {
        RequestRepaint();
        return;
    }
    // Draws over what is there without erasing or validating, so a pending WM_PAINT still arrives.
    DrawClient(dc.Get());
}

LONG ControlState::ViewWidth() const {
    if (inPlaceActive_) return position_.right - position_.left;
    // The default extent of 5080 is two inches, at 96 pixels per inch 192 pixels.
    return HimetricToPixels(extent_.cx, ScreenPixelsPerInch().cx);
}

SIZE ControlState::ScreenPixelsPerInch() {
    // The screen's resolution does not change while the program runs.
    static const SIZE resolution = [] {
        // These values stand when no screen context can be had.
        SIZE perInch{96, 96};
        if (const WindowDc screen(nullptr); screen) {
            perInch.cx = GetDeviceCaps(screen.Get(), LOGPIXELSX);
            perInch.cy = GetDeviceCaps(screen.Get(), LOGPIXELSY);
        }
        return perInch;
    }();
    return resolution;
}

void ControlState::SendViewChange() {
    ComPtr<IAdviseSink> sink = viewSink_;
    if (!sink) return;
    // Dropped before the call, so a change raised from inside OnViewChange cannot notify a
    // one-time sink twice.
    if (viewFlags_ & ADVF_ONLYONCE) viewSink_.Reset();
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

bool ControlState::WindowlessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    return hooks_.OnMessage(message, wParam, lParam, result);
}

bool ControlState::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The control sees each message first and can replace any handling below; false passes the
    // message on to the default procedure.
    if (hooks_.OnMessage(message, wParam, lParam, result)) return true;
    switch (message) {
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    case WM_PRINTCLIENT:
        // PrintWindow and WM_PRINT: the client area into the context given.
        if (wParam != 0) DrawClient(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    case WM_MOUSEACTIVATE:
        // A click on the window activates the control; the default procedure still answers.
        InPlaceActivate(OLEIVERB_UIACTIVATE, nullptr);
        return false;
    case WM_SETFOCUS:
        FocusChanged(true);
        return false;
    case WM_KILLFOCUS:
        FocusChanged(false);
        return false;
    default:
        return false;
    }
}

void ControlState::Paint() {
    HWND window = window_.Handle();
    if (window == nullptr) return;
    // The scope must be entered even for an empty drawing: Windows repeats WM_PAINT until the
    // update region is validated.
    PaintScope paint(window);
    if (paint.Dc() != nullptr) DrawClient(paint.Dc());
}

void ControlState::DrawClient(HDC dc) {
    RECT client{};
    GetClientRect(window_.Handle(), &client);
    hooks_.OnDraw(dc, client);
}

void ControlState::FocusChanged(bool focused) {
    ComPtr<IOleControlSite> site;
    if (inPlaceActive_ && SUCCEEDED(clientSite_.As(IID_IOleControlSite, site))) site->OnFocus(focused);
}

void ControlState::SetViewAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    viewAspects_ = aspects;
    viewFlags_ = flags;
    viewSink_ = ComPtr<IAdviseSink>(sink);
}

void ControlState::GetViewAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) const {
    if (aspects != nullptr) *aspects = viewAspects_;
    if (flags != nullptr) *flags = viewFlags_;
    // The copy takes a reference and Detach hands it to the caller, who must release it; the
    // member keeps its own.
    if (sink != nullptr) *sink = ComPtr<IAdviseSink>(viewSink_).Detach();
}

HRESULT ControlState::RenderMetafile(STGMEDIUM& medium) {
    const SIZE perInch = ScreenPixelsPerInch();
    const LONG width = HimetricToPixels(extent_.cx, perInch.cx);
    const LONG height = HimetricToPixels(extent_.cy, perInch.cy);
    MetafileRecording recording;
    if (recording.Dc() == nullptr) return E_OUTOFMEMORY;
    SetMapMode(recording.Dc(), MM_ANISOTROPIC);
    SetWindowOrgEx(recording.Dc(), 0, 0, nullptr);
    // The window extent equals the bounds drawn, so a player that sets its own viewport scales the
    // whole picture to fit.
    SetWindowExtEx(recording.Dc(), width, height, nullptr);
    const RECT bounds{0, 0, width, height};
    hooks_.OnDraw(recording.Dc(), bounds);
    MetafileHandle metafile(recording.Finish());
    if (!metafile) return E_OUTOFMEMORY;
    GlobalMemoryHandle memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(METAFILEPICT)));
    if (!memory) return E_OUTOFMEMORY;
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(memory.Get()));
    if (picture == nullptr) return E_OUTOFMEMORY;
    picture->mm = MM_ANISOTROPIC;
    // For MM_ANISOTROPIC these are the suggested size in 0.01 mm, not the pixels used for drawing.
    picture->xExt = extent_.cx;
    picture->yExt = extent_.cy;
    // Ownership passes only after the last step that can fail; until then the handles free both
    // parts. The medium is likewise written only on success.
    picture->hMF = metafile.Release();
    GlobalUnlock(memory.Get());
    medium.tymed = TYMED_MFPICT;
    medium.hMetaFilePict = memory.Release();
    // With no release object, the receiver frees the picture and its memory through
    // ReleaseStgMedium.
    medium.pUnkForRelease = nullptr;
    return S_OK;
}
