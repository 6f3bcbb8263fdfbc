#pragma once
#include "kit/ComPtr.h"
#include "kit/PropertyFrame.h"
#include <ocidl.h>
#include <olectl.h>
#include <shobjidl.h>
#include <string>
#include <vector>

// The host's side of the OLE control protocol, for the one control it holds:
// siting, persistence, in-place activation, the shared context menu, the
// plug-in commands and the property pages.
class HostedControl {
public:
    HostedControl() = default;
    ~HostedControl() { Close(); }
    HostedControl(const HostedControl&) = delete;
    HostedControl& operator=(const HostedControl&) = delete;

    // Takes the control; fails when the object is no embeddable OLE object.
    HRESULT Attach(IUnknown* control);
    bool Attached() const { return static_cast<bool>(object_); }

    DWORD MiscStatus() const;
    // Gives the control its site and asks the site for notices of its view.
    HRESULT SetClientSite(IOleClientSite* site, IAdviseSink* viewSink);
    HRESULT InitNew();
    HRESULT Load(const std::vector<unsigned char>& state);
    HRESULT Save(std::vector<unsigned char>& state) const;
    // Subscribes the control to these feeds (an empty list gives its default).
    HRESULT SetFeeds(const std::vector<std::u16string>& urls) const;
    // The feed URLs the control is subscribed to, in order.
    HRESULT Feeds(std::vector<std::u16string>& urls) const;
    bool OffersFeeds() const;
    // Whether the text stands still under the pointer (the gadget's additive interface).
    HRESULT SetPauseWhilePointing(bool on) const;
    // A new gadget's way of reading: headlines with their source and age,
    // newest first, one after another.
    HRESULT ShowHeadlines() const;
    bool OffersPauseWhilePointing() const;

    // Activates the control in place at rect of the window.
    HRESULT Activate(IOleClientSite* site, HWND window, const RECT& rect);
    void Move(const RECT& rect) const;
    // Gives the control the keyboard (activation in place with its user interface).
    HRESULT Focus(IOleClientSite* site, HWND window, const RECT& rect) const;
    // The control's own window while it is active in place with one.
    HWND Window() const;
    // Draws the control's picture, for a control that has no window of its own.
    void Draw(HDC dc, const RECT& rect) const;

    // Appends the control's menu items, with identifiers from first on; the
    // number of identifiers it took (the highest used, less first, plus one).
    UINT FillMenu(HMENU menu, UINT first, UINT last) const;
    // Carries out the control's item at that offset from the first identifier.
    HRESULT InvokeMenuItem(UINT offset, HWND owner) const;
    // The gadget's about box, through its plug-in command.
    HRESULT ShowAbout() const;
    // The control's property pages in the given frame.
    HRESULT ShowPages(HWND owner, PropertyFrameFunction frame) const;

    // Deactivates the control and lets it go, leaving it without a site.
    void Close();

    template <class T>
    ComPtr<T> As(const IID& iid) const {
        ComPtr<T> result;
        if (object_) object_.As(iid, result);
        return result;
    }

private:
    void SetExtent(const RECT& rect) const;

    ComPtr<IOleObject> object_;
    ComPtr<IPersistStreamInit> persist_;
    ComPtr<IViewObject> view_;
    ComPtr<IOleInPlaceObject> inPlace_;
    bool sited_ = false;
};
