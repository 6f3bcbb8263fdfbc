/*
 * Declares one object that plays client site, in-place site, control site and advise sink at once,
 * so that notices from all these roles land in one list in the order of arrival. A test sets the
 * public fields, hands the object to a control and then reads the list. The methods answered
 * inline give a fixed or switch-dependent result and leave no line in the list.
 */
#pragma once
#include "kit/ComPtr.h"
#include "kit/Implements.h"
#include "tests/support/ContainerFrame.h"
#include <ocidl.h>
#include <string>
#include <vector>

// The client site of the test container. It offers what the container's
// mode allows (the windowless site, the in-place site, or neither) and
// records every call the control makes to it, one line each.
class ContainerSite final
    : public implements<ContainerSite, IOleClientSite, IOleInPlaceSiteWindowless,
                        via<IOleInPlaceSiteEx, IOleInPlaceSiteWindowless>, via<IOleInPlaceSite, IOleInPlaceSiteWindowless>,
                        via<IOleWindow, IOleInPlaceSiteWindowless>,
                        IOleControlSite, IAdviseSinkEx, via<IAdviseSink, IAdviseSinkEx>> {
public:
    // What the site offers.
    bool inPlace = true;
    // Counts only while inPlace is true, because QueryInterface refuses the windowless interfaces
    // without it. CanWindowlessActivate follows this switch alone.
    bool windowless = true;
    // Makes InvalidateRect and InvalidateRgn return E_NOTIMPL after recording the call, and the
    // window is then left alone.
    bool refuseInvalidate = false;
    // Borrowed, never destroyed here. Set it first: with a null window, GetDC would hand out the
    // screen's device context.
    HWND window = nullptr;
    // The control's rectangle in the client coordinates of the window. GetWindowContext reports
    // it, and OnViewChange invalidates it when the site is not in-place.
    RECT position{};
    ComPtr<ContainerFrame> frame;
    // Grows until the test clears it. Nothing locks it, so the control must call the site on one
    // thread.
    std::vector<std::string> calls;

    void Record(const std::string& call) { calls.push_back(call); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override;
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    // Declines a new layout, so position changes only when the test changes it.
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    // The parameter names frame and position hide the fields here. The definition needs both
    // fields and therefore names its parameters differently.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return S_OK; }
    STDMETHODIMP OnUIDeactivate(BOOL) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // Accepts the request but neither updates position nor tells the control its new rectangle.
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override;
    STDMETHODIMP RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    STDMETHODIMP CanWindowlessActivate() override { return windowless ? S_OK : S_FALSE; }
    // S_FALSE says that the control does not hold the capture, even after SetCapture has returned
    // S_OK.
    STDMETHODIMP GetCapture() override { return S_FALSE; }
    STDMETHODIMP SetCapture(BOOL) override { return S_OK; }
    STDMETHODIMP GetFocus() override { return S_FALSE; }
    STDMETHODIMP SetFocus(BOOL focus) override;
    STDMETHODIMP GetDC(LPCRECT, DWORD, HDC* dc) override;
    STDMETHODIMP ReleaseDC(HDC dc) override;
    STDMETHODIMP InvalidateRect(LPCRECT rect, BOOL erase) override;
    STDMETHODIMP InvalidateRgn(HRGN region, BOOL erase) override;
    // With scrolling declined, the control has to invalidate the area instead.
    STDMETHODIMP ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    // Leaving the rectangle as it came tells the control that nothing covers or clips it.
    STDMETHODIMP AdjustRect(LPRECT) override { return S_OK; }
    STDMETHODIMP OnDefWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
    STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
    STDMETHODIMP GetExtendedControl(IDispatch** control) override;
    STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    // S_FALSE says the site did not use the key, so the control goes on to handle it itself.
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
    STDMETHODIMP OnFocus(BOOL focus) override;
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

    // IAdviseSink, IAdviseSinkEx
    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override;
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG index) override;
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override;
    STDMETHODIMP_(void) OnClose() override;
    STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}
};
