/*
 * Ties an OLE control to the window that hosts it. The control calls in through COM, and what
 * concerns the window goes on through the HostSiteOwner reference, so nothing here needs to know
 * HostWindow itself. The in-place calls arrive as a sequence, activate before UI activate and the
 * reverse on the way out, and two flags hold how far the control has come. HostWindow creates the
 * site once its window exists and hands the control the IOleClientSite and IAdviseSink faces of
 * this one object.
 */
#pragma once
#include "kit/ComPtr.h"
#include "kit/Implements.h"
#include "tools/tavrino-host/AmbientProperties.h"
#include "tools/tavrino-host/HostSiteOwner.h"
#include "ticker/SidebarHostInterfaces.h"
#include <ocidl.h>

// The client site of the hosted control: an OLE container's site for a
// windowed in-place control, its control site, its ambient properties and
// its view advise sink, and the sidebar's two host interfaces, whose calls
// it hands to the window.
class HostSite final
    : public implements<HostSite, IOleClientSite, IOleInPlaceSiteEx, via<IOleInPlaceSite, IOleInPlaceSiteEx>,
                        via<IOleWindow, IOleInPlaceSiteEx>, IOleControlSite, AmbientProperties, IAdviseSink,
                        IHostPluginSettings, IHostUiServices> {
public:
    // The site keeps a plain reference to the owner, so the owner must outlive the last call the
    // control makes through it.
    explicit HostSite(HostSiteOwner& owner);

    // In OLE a UI active control is also in-place active, so UiActive() without InPlaceActive()
    // would be a broken state.
    bool InPlaceActive() const { return inPlaceActive_; }
    bool UiActive() const { return uiActive_; }

    // IOleClientSite
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override;
    STDMETHODIMP OnShowWindow(BOOL show) override;
    STDMETHODIMP RequestNewObjectLayout() override;

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override;
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    // By COM's rules the frame and document pointers returned here carry a reference that the
    // control releases.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo) override;
    STDMETHODIMP Scroll(SIZE extent) override;
    STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override;
    STDMETHODIMP DeactivateAndUndo() override;
    STDMETHODIMP OnPosRectChange(LPCRECT position) override;

    // IOleInPlaceSiteEx
    STDMETHODIMP OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override;
    // A control that finds IOleInPlaceSiteEx uses this pair in place of the plain
    // OnInPlaceActivate and OnInPlaceDeactivate, so both pairs have to keep the same state.
    STDMETHODIMP OnInPlaceDeactivateEx(BOOL noRedraw) override;
    STDMETHODIMP RequestUIActivate() override;

    // IOleControlSite
    STDMETHODIMP OnControlInfoChanged() override;
    STDMETHODIMP LockInPlaceActive(BOOL lock) override;
    STDMETHODIMP GetExtendedControl(IDispatch** control) override;
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHODIMP TranslateAccelerator(MSG* message, DWORD modifiers) override;
    STDMETHODIMP OnFocus(BOOL gotFocus) override;
    STDMETHODIMP ShowPropertyFrame() override;

    // IAdviseSink
    STDMETHODIMP_(void) OnDataChange(FORMATETC* format, STGMEDIUM* medium) override;
    // The advise sink's methods return nothing, so a failure in them cannot be told to the
    // control.
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG index) override;
    STDMETHODIMP_(void) OnRename(IMoniker* moniker) override;
    STDMETHODIMP_(void) OnSave() override;
    STDMETHODIMP_(void) OnClose() override;

    // IHostPluginSettings (the slots the gadget calls; the others answer E_NOTIMPL)
    STDMETHODIMP SetTitle(BSTR title) override;
    STDMETHODIMP SetPicture(IPicture* picture) override;
    STDMETHODIMP SetLargestSize(LONG width, LONG height) override;
    STDMETHODIMP SetSmallestSize(LONG width, LONG height) override;

    // IHostUiServices
    STDMETHODIMP ShowAboutBox(IPicture* picture, const wchar_t* text) override;

    // The slots between, which no gadget calls (shared by both interfaces).
    STDMETHODIMP Unused3() override { return E_NOTIMPL; }
    // One override fills the slot of that name in both interfaces. The order of these lines is
    // free, because the vtable order comes from the interface declarations.
    STDMETHODIMP Unused4() override { return E_NOTIMPL; }
    STDMETHODIMP Unused5() override { return E_NOTIMPL; }
    STDMETHODIMP Unused6() override { return E_NOTIMPL; }
    STDMETHODIMP Unused7() override { return E_NOTIMPL; }
    STDMETHODIMP Unused8() override { return E_NOTIMPL; }
    STDMETHODIMP Unused9() override { return E_NOTIMPL; }
    STDMETHODIMP Unused10() override { return E_NOTIMPL; }
    STDMETHODIMP Unused11() override { return E_NOTIMPL; }
    STDMETHODIMP Unused12() override { return E_NOTIMPL; }
    STDMETHODIMP Unused13() override { return E_NOTIMPL; }
    STDMETHODIMP Unused14() override { return E_NOTIMPL; }
    STDMETHODIMP Unused15() override { return E_NOTIMPL; }
    STDMETHODIMP Unused16() override { return E_NOTIMPL; }
    STDMETHODIMP Unused17() override { return E_NOTIMPL; }
    STDMETHODIMP Unused18() override { return E_NOTIMPL; }
    STDMETHODIMP Unused19() override { return E_NOTIMPL; }
    STDMETHODIMP Unused20() override { return E_NOTIMPL; }
    STDMETHODIMP Unused21() override { return E_NOTIMPL; }
    STDMETHODIMP Unused22() override { return E_NOTIMPL; }
    STDMETHODIMP Unused23() override { return E_NOTIMPL; }
    STDMETHODIMP Unused24() override { return E_NOTIMPL; }
    STDMETHODIMP Unused25() override { return E_NOTIMPL; }

private:
    // Not counted: COM references to the site do not keep the owner alive.
    HostSiteOwner& owner_;
    // A counted reference to the frame object, which lives as long as its last holder.
    ComPtr<IOleInPlaceFrame> frame_;
    // Both flags start false because a new site has no active control.
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
};
