#pragma once
#include "kit/ControlState.h"
#include <oleidl.h>

// IOleInPlaceActiveObject of a control whose state Derived holds: the frame's
// and document's notices need nothing of a control without menus or
// accelerators of its own.
template <class Derived>
class in_place_active_object : public IOleInPlaceActiveObject {
public:
    using interface_type = IOleInPlaceActiveObject;

    STDMETHODIMP GetWindow(HWND* window) override { return static_cast<Derived*>(this)->State().GetWindow(window); }

    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
};
