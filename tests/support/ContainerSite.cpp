/*
 * Answers a hosted control's calls as an OLE container would and appends a line to the calls list
 * for activation, focus, redraw and save notices, so a test can check what came and in which
 * order. Public switches steer the answers: inPlace and windowless decide which interfaces
 * QueryInterface gives out, and refuseInvalidate makes the site turn down redraw requests.
 * Redraws, device contexts and default message handling go to the real window, which has to be set
 * before the control is activated.
 */
#include "tests/support/ContainerSite.h"
#include <cstdio>

namespace {

// Gives left, top, right and bottom with single spaces, so a rectangle from 0,0 to 10,20 becomes
// "0 0 10 20". Four longs of at most 11 characters each fit the buffer with room to spare.
std::string RectText(const RECT& rect) {
    char text[64];
    snprintf(text, sizeof(text), "%ld %ld %ld %ld", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

}  // namespace

STDMETHODIMP ContainerSite::QueryInterface(REFIID iid, void** out) {
    // A site offers only the activation its container allows.
    const bool windowlessSite = IsEqualIID(iid, IID_IOleInPlaceSiteEx) || IsEqualIID(iid, IID_IOleInPlaceSiteWindowless);
    const bool inPlaceSite = windowlessSite || IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow);
    // With inPlace false all four in-place interfaces are refused, whatever windowless says. With
    // inPlace true and windowless false, IOleInPlaceSite and IOleWindow remain, so the control has
    // to create its own window.
    const bool refused = (!inPlace && inPlaceSite) || (!windowless && windowlessSite);
    if (refused) {
        // COM wants the out pointer null on failure, so that a caller that looks only at the
        // pointer does not use a stale one.
        if (out != nullptr) *out = nullptr;
        return E_NOINTERFACE;
    }
    return implements::QueryInterface(iid, out);
}

STDMETHODIMP ContainerSite::SaveObject() {
    Record("SaveObject");
    return S_OK;
}

STDMETHODIMP ContainerSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ContainerSite::GetContainer(IOleContainer** container) {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ContainerSite::ShowObject() {
    Record("ShowObject");
    return S_OK;
}

STDMETHODIMP ContainerSite::GetWindow(HWND* out) {
    if (out == nullptr) return E_POINTER;
    *out = window;
    return S_OK;
}

STDMETHODIMP ContainerSite::OnInPlaceActivate() {
    Record("OnInPlaceActivate");
    return S_OK;
}

STDMETHODIMP ContainerSite::OnUIActivate() {
    Record("OnUIActivate");
    return S_OK;
}

// The frame pointer leaves through Detach, so the caller owns it and must release it. There is no
// document window, which a null document tells the control.
STDMETHODIMP ContainerSite::GetWindowContext(IOleInPlaceFrame** frameOut, IOleInPlaceUIWindow** document, LPRECT where,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frameOut == nullptr || document == nullptr || where == nullptr || clip == nullptr || info == nullptr)
        return E_POINTER;
    *frameOut = ComPtr<IOleInPlaceFrame>(frame.Get()).Detach();
    *document = nullptr;
    *where = position;
    // The clip is the whole client area and starts at 0,0, so it does not cut the control unless
    // position reaches outside the window.
    GetClientRect(window, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ContainerSite::OnUIDeactivate(BOOL) {
    Record("OnUIDeactivate");
    return S_OK;
}

STDMETHODIMP ContainerSite::OnInPlaceDeactivate() {
    Record("OnInPlaceDeactivate");
    return S_OK;
}

STDMETHODIMP ContainerSite::OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) {
    // FALSE tells the control that its image is not known to be current and it has to draw itself
    // after activation.
    if (noRedraw != nullptr) *noRedraw = FALSE;
    Record((flags & ACTIVATE_WINDOWLESS) ? "OnInPlaceActivateEx windowless" : "OnInPlaceActivateEx");
    return S_OK;
}

STDMETHODIMP ContainerSite::OnInPlaceDeactivateEx(BOOL) {
    Record("OnInPlaceDeactivateEx");
    return S_OK;
}

// Records the request without moving the real focus, and GetFocus goes on answering S_FALSE
// afterwards.
STDMETHODIMP ContainerSite::SetFocus(BOOL focus) {
    Record(focus ? "SetFocus 1" : "SetFocus 0");
    return S_OK;
}

// The rectangle and flags are ignored: the control gets the device context of the whole window and
// must give it back through ReleaseDC.
STDMETHODIMP ContainerSite::GetDC(LPCRECT, DWORD, HDC* dc) {
    if (dc == nullptr) return E_POINTER;
    *dc = ::GetDC(window);
    return *dc != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP ContainerSite::ReleaseDC(HDC dc) {
    ::ReleaseDC(window, dc);
    return S_OK;
}

STDMETHODIMP ContainerSite::InvalidateRect(LPCRECT rect, BOOL erase) {
    // Recorded before the refusal below, so a test sees refused requests too. A null rectangle
    // means the whole area and gives "InvalidateRect all".
    Record("InvalidateRect " + (rect != nullptr ? RectText(*rect) : std::string("all")) + (erase ? " erase" : ""));
    if (refuseInvalidate) return E_NOTIMPL;
    ::InvalidateRect(window, rect, erase);
    return S_OK;
}

STDMETHODIMP ContainerSite::InvalidateRgn(HRGN region, BOOL erase) {
    Record(erase ? "InvalidateRgn erase" : "InvalidateRgn");
    if (refuseInvalidate) return E_NOTIMPL;
    ::InvalidateRgn(window, region, erase);
    return S_OK;
}

STDMETHODIMP ContainerSite::OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (result == nullptr) return E_POINTER;
    *result = DefWindowProcW(window, message, wParam, lParam);
    return S_OK;
}

STDMETHODIMP ContainerSite::GetExtendedControl(IDispatch** control) {
    if (control != nullptr) *control = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ContainerSite::OnFocus(BOOL focus) {
    Record(focus ? "OnFocus 1" : "OnFocus 0");
    return S_OK;
}

STDMETHODIMP_(void) ContainerSite::OnDataChange(FORMATETC*, STGMEDIUM*) {
    Record("OnDataChange");
}

// The content aspect (1) with index -1 gives "OnViewChange 1 -1".
STDMETHODIMP_(void) ContainerSite::OnViewChange(DWORD aspect, LONG index) {
    Record("OnViewChange " + std::to_string(aspect) + " " + std::to_string(index));
    // Like a host, the container draws the view again at its next paint.
    if (!inPlace) ::InvalidateRect(window, &position, FALSE);
}

STDMETHODIMP_(void) ContainerSite::OnSave() {
    Record("OnSave");
}

STDMETHODIMP_(void) ContainerSite::OnClose() {
    Record("OnClose");
}
