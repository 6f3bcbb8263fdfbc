/*
 * Gives an in-place active control a frame that accepts the calls it can ignore and declines the
 * rest. Tool space is refused and menus are not merged, so the control has to manage without both.
 */
#pragma once
#include "kit/Implements.h"
#include <oleidl.h>
#include <functional>
#include <string>

// The frame of the test container: it keeps no menus or tools and records
// which object the control makes active.
class ContainerFrame final : public implements<ContainerFrame, IOleInPlaceFrame, via<IOleInPlaceUIWindow, IOleInPlaceFrame>,
                                               via<IOleWindow, IOleInPlaceFrame>> {
public:
    // Set by the test; GetWindow hands it out as it is, null included.
    HWND window = nullptr;
    // May stay empty; SetActiveObject then records nothing.
    std::function<void(const std::string&)> record;

    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override;
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE tells the control that the frame did not use the keystroke.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
};
