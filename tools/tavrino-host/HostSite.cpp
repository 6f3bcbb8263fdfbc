/*
 * The container's side of the conversation with the hosted control. Calls that matter to the
 * strip, such as a new title, picture, size limit or view, are passed on to the HostSiteOwner; the
 * site itself keeps only the activation flags and the frame it hands out. Services the host does
 * not offer are declined with a failure code, and plain notices are accepted without effect. The
 * owner is held by reference and must outlive the site.
 */
#include "tools/tavrino-host/HostSite.h"
#include "tools/tavrino-host/HostFrame.h"
#include "platform/WindowDc.h"
#include <cwchar>

namespace {

constexpr double HimetricPerInch = 2540.0;

// The about text is a constant of the gadget, not a BSTR: read it only up to
// a bound, so that a text without its end cannot run the host off its memory.
constexpr size_t LongestAboutText = 4096;

}  // namespace

HostSite::HostSite(HostSiteOwner& owner) : owner_(owner) {}

STDMETHODIMP HostSite::SaveObject() {
    return ComBoundary([&] {
        owner_.SaveRequested();
        return S_OK;
    });
}

// The out pointer is cleared even though the call fails, as COM callers expect, so that no one
// releases a stray value. GetContainer and GetExtendedControl do the same.
STDMETHODIMP HostSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker == nullptr) return E_POINTER;
    *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP HostSite::GetContainer(IOleContainer** container) {
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP HostSite::ShowObject() { return S_OK; }
STDMETHODIMP HostSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP HostSite::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP HostSite::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = owner_.Window();
    return *window ? S_OK : E_FAIL;
}

STDMETHODIMP HostSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// S_FALSE keeps a control from activating while the owner has no window to be its parent.
STDMETHODIMP HostSite::CanInPlaceActivate() { return owner_.Window() ? S_OK : S_FALSE; }

STDMETHODIMP HostSite::OnInPlaceActivate() {
    inPlaceActive_ = true;
    return S_OK;
}

STDMETHODIMP HostSite::OnUIActivate() {
    uiActive_ = true;
    return S_OK;
}

STDMETHODIMP HostSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                        LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) {
    return ComBoundary([&]() -> HRESULT {
        // Both outputs are cleared before the arguments are checked, so a call refused for another
        // null pointer still leaves them null. On success document stays null, which tells the
        // control that the frame is also its document window.
        if (frame) *frame = nullptr;
        if (document) *document = nullptr;
        if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || frameInfo == nullptr)
            return E_POINTER;
        // The frame refers to the owner, which outlives the site and the frame.
        if (!frame_) frame_ = ComPtr<IOleInPlaceFrame>(new HostFrame(owner_));
        *frame = frame_.Get();
        (*frame)->AddRef();
        *position = owner_.ControlRect();
        *clip = *position;
        // The clip equals the position, so the control may draw in its whole rectangle. With no
        // accelerator table, the count must be 0 as well.
        frameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = owner_.Window();
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
        return S_OK;
    });
}

STDMETHODIMP HostSite::Scroll(SIZE) { return E_NOTIMPL; }

STDMETHODIMP HostSite::OnUIDeactivate(BOOL) {
    // Cleared before the owner is called, so the flag is right even if that call fails.
    uiActive_ = false;
    return ComBoundary([&] {
        owner_.ActiveObjectChanged(nullptr);
        return S_OK;
    });
}

// Leaving in-place activation ends UI activation too, so both flags are cleared even when no
// OnUIDeactivate came first.
STDMETHODIMP HostSite::OnInPlaceDeactivate() {
    inPlaceActive_ = false;
    uiActive_ = false;
    return S_OK;
}

STDMETHODIMP HostSite::DiscardUndoState() { return E_NOTIMPL; }
STDMETHODIMP HostSite::DeactivateAndUndo() { return E_NOTIMPL; }

// The host decides where the control stands; a control that asks to move is
// put back where the strip has room for it.
STDMETHODIMP HostSite::OnPosRectChange(LPCRECT position) {
    if (position == nullptr) return E_POINTER;
    return ComBoundary([&] {
        // The rectangle asked for is not passed on; the owner learns only that the control wants
        // to move.
        owner_.PositionRequested();
        return S_OK;
    });
}

STDMETHODIMP HostSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD) {
    // FALSE tells the control that it has to redraw itself on activation. The pointer may be null.
    if (noRedraw) *noRedraw = FALSE;
    inPlaceActive_ = true;
    return S_OK;
}

STDMETHODIMP HostSite::OnInPlaceDeactivateEx(BOOL) { return OnInPlaceDeactivate(); }
STDMETHODIMP HostSite::RequestUIActivate() { return S_OK; }

STDMETHODIMP HostSite::OnControlInfoChanged() { return S_OK; }
STDMETHODIMP HostSite::LockInPlaceActive(BOOL) { return S_OK; }

STDMETHODIMP HostSite::GetExtendedControl(IDispatch** control) {
    if (control == nullptr) return E_POINTER;
    *control = nullptr;
    return E_NOTIMPL;
}

// The container's coordinates are pixels of the screen's resolution.
STDMETHODIMP HostSite::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
    if (himetric == nullptr || container == nullptr) return E_POINTER;
    // A null window stands for the whole screen; without its device context the resolution is
    // taken as 96.
    const WindowDc screen(nullptr);
    const double dpiX = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
    const double dpiY = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
        // At 96 dots an inch, 1270 hundredths of a millimetre become 1270 * 96 / 2540 = 48 pixels.
        // If both direction flags are set, this one wins.
        container->x = static_cast<float>(himetric->x * dpiX / HimetricPerInch);
        container->y = static_cast<float>(himetric->y * dpiY / HimetricPerInch);
        return S_OK;
    }
    if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
        // The cast cuts towards zero, so half a unit is added away from zero to round: 10 pixels
        // at 96 dots are 264.58, which becomes 265, and -10 becomes -265.
        himetric->x = static_cast<LONG>(container->x * HimetricPerInch / dpiX + (container->x < 0 ? -0.5 : 0.5));
        himetric->y = static_cast<LONG>(container->y * HimetricPerInch / dpiY + (container->y < 0 ? -0.5 : 0.5));
        return S_OK;
    }
    return E_INVALIDARG;
}

// S_FALSE says that the host did not use the key, so the control goes on handling it.
STDMETHODIMP HostSite::TranslateAccelerator(MSG* message, DWORD) { return message ? S_FALSE : E_POINTER; }
STDMETHODIMP HostSite::OnFocus(BOOL) { return S_OK; }

STDMETHODIMP HostSite::ShowPropertyFrame() {
    return ComBoundary([&] {
        // Success tells the control that the host shows the options itself and that it need not
        // open its own property frame.
        owner_.ShowOptions();
        return S_OK;
    });
}

STDMETHODIMP_(void) HostSite::OnDataChange(FORMATETC*, STGMEDIUM*) {}

STDMETHODIMP_(void) HostSite::OnViewChange(DWORD aspect, LONG) {
    // Changes to other aspects, such as the icon, do not alter what the strip shows.
    if (aspect != DVASPECT_CONTENT) return;
    ComBoundary([&] {
        owner_.ViewChanged();
        return S_OK;
    });
}

STDMETHODIMP_(void) HostSite::OnRename(IMoniker*) {}
STDMETHODIMP_(void) HostSite::OnSave() {}
STDMETHODIMP_(void) HostSite::OnClose() {}

STDMETHODIMP HostSite::SetTitle(BSTR title) {
    return ComBoundary([&] {
        // The BSTR's own length is used, so embedded nulls survive, and a null title arrives as an
        // empty one. The view points into the caller's string and is good only during the call.
        owner_.TitleChanged(title ? std::wstring_view(title, SysStringLen(title)) : std::wstring_view());
        return S_OK;
    });
}

STDMETHODIMP HostSite::SetPicture(IPicture* picture) {
    // Unlike the title, a null picture is refused and the owner is not told.
    if (picture == nullptr) return E_POINTER;
    return ComBoundary([&] {
        owner_.PictureChanged(picture);
        return S_OK;
    });
}

STDMETHODIMP HostSite::SetLargestSize(LONG width, LONG height) {
    return ComBoundary([&] {
        owner_.LargestSizeChanged(SIZE{width, height});
        return S_OK;
    });
}

STDMETHODIMP HostSite::SetSmallestSize(LONG width, LONG height) {
    return ComBoundary([&] {
        owner_.SmallestSizeChanged(SIZE{width, height});
        return S_OK;
    });
}

STDMETHODIMP HostSite::ShowAboutBox(IPicture* picture, const wchar_t* text) {
    return ComBoundary([&] {
        // wcsnlen stops at the terminator or after 4096 characters, so a longer text is cut there;
        // a null text becomes an empty view.
        const std::wstring_view lines = text ? std::wstring_view(text, wcsnlen(text, LongestAboutText)) : std::wstring_view();
        owner_.ShowAbout(picture, lines);
        return S_OK;
    });
}
