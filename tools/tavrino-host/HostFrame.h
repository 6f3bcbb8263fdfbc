#pragma once
#include "kit/Implements.h"
#include "tools/tavrino-host/HostSiteOwner.h"
#include <oleidl.h>

// The in-place frame a control is activated in: the host's strip window. It
// has no menu bar, toolbars or status line; it keeps the active object so
// that the message loop can offer it the keyboard first.
class HostFrame final : public implements<HostFrame, IOleInPlaceFrame, via<IOleInPlaceUIWindow, IOleInPlaceFrame>,
                                          via<IOleWindow, IOleInPlaceFrame>> {
public:
    explicit HostFrame(HostSiteOwner& owner) : owner_(owner) {}

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
    // IOleInPlaceUIWindow
    STDMETHODIMP GetBorder(LPRECT border) override;
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override;
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
    // IOleInPlaceFrame
    STDMETHODIMP InsertMenus(HMENU shared, LPOLEMENUGROUPWIDTHS widths) override;
    STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
    STDMETHODIMP RemoveMenus(HMENU shared) override;
    STDMETHODIMP SetStatusText(LPCOLESTR text) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;
    STDMETHODIMP TranslateAccelerator(LPMSG message, WORD command) override;

private:
    HostSiteOwner& owner_;
};
