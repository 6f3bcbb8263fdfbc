/*
 * Answers what an in-place control asks of its frame. The window and the active object go to the
 * owner; requests for border space are refused, and menu and status calls are accepted without
 * effect, so that a control expecting a full frame can still activate.
 */
#include "tools/tavrino-host/HostFrame.h"

STDMETHODIMP HostFrame::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = owner_.Window();
    return *window ? S_OK : E_FAIL;
}

STDMETHODIMP HostFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP HostFrame::GetBorder(LPRECT border) {
    if (border == nullptr) return E_POINTER;
    SetRectEmpty(border);
    return INPLACE_E_NOTOOLSPACE;
}

// Asking for nothing, by null or four zero widths, succeeds; a single nonzero side, such as top
// 20, is refused.
STDMETHODIMP HostFrame::RequestBorderSpace(LPCBORDERWIDTHS widths) {
    if (widths == nullptr) return S_OK;
    const bool none = widths->left == 0 && widths->top == 0 && widths->right == 0 && widths->bottom == 0;
    return none ? S_OK : INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP HostFrame::SetBorderSpace(LPCBORDERWIDTHS widths) { return RequestBorderSpace(widths); }

STDMETHODIMP HostFrame::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    return ComBoundary([&] {
        owner_.ActiveObjectChanged(object);
        return S_OK;
    });
}

STDMETHODIMP HostFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) {
    // No menu bar: every container group stays empty.
    if (widths == nullptr) return E_POINTER;
    // Groups 0, 2 and 4 are the container's; the others belong to the control and are left
    // untouched.
    widths->width[0] = widths->width[2] = widths->width[4] = 0;
    return S_OK;
}

STDMETHODIMP HostFrame::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP HostFrame::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP HostFrame::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP HostFrame::EnableModeless(BOOL) { return S_OK; }
STDMETHODIMP HostFrame::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
