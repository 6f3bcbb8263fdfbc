#pragma once
#include "kit/ComPtr.h"
#include "kit/DialogWindow.h"
#include "kit/PropertyPageDirty.h"
#include <ocidl.h>
#include <cstdint>
#include <vector>

// The font that property sheets lay their pages out in: a page's size in
// dialog units becomes pixels in this font, and the kit's frame uses it too.
inline constexpr char16_t PropertySheetFace[] = u"MS Shell Dlg";
inline constexpr uint16_t PropertySheetPoints = 8;

// What a page of the kit is made from. Pages of the kit have no help file,
// no document string and help context 0.
struct PropertyPageResources {
    UINT Dialog;                // the dialog template of the page window
    UINT Title;                 // the string resource of the page's title
    DWORD CommonControls = 0;   // control classes to initialise before the window is made
};

// What the kit's property-page behaviour keeps for a page, shared by the
// IPropertyPage piece and the page's own editing: the frame's site, the
// objects being edited, the page size, the dirty flag with the site's status
// notices, and the page window while the page is active.
class PropertyPageState {
public:
    explicit PropertyPageState(const PropertyPageResources& resources) : resources_(resources) {}
    PropertyPageState(const PropertyPageState&) = delete;
    PropertyPageState& operator=(const PropertyPageState&) = delete;

    // The IPropertyPage methods that are the kit's standard behaviour.
    HRESULT SetPageSite(IPropertyPageSite* site);
    HRESULT Activate(HWND parent, LPCRECT rect, DialogWindow::Handler handler);
    HRESULT Deactivate();
    HRESULT GetPageInfo(PROPPAGEINFO* info) const;
    HRESULT SetObjects(ULONG count, IUnknown** objects);
    HRESULT Show(UINT command) const;
    HRESULT Move(LPCRECT rect) const;
    HRESULT IsPageDirty() const;
    HRESULT Help(LPCOLESTR directory) const;
    HRESULT Translate(MSG* message) const;

    // A user's edit: the page is dirty, and the site hears of it when it was clean.
    void Edited();
    // The page window shows the objects' values: clean again, and the site hears of it.
    void Filled();
    // The page's values went to the objects: dirty, and the site hears of it.
    void Applied();

    HWND Window() const { return window_.Handle(); }
    const std::vector<ComPtr<IUnknown>>& Objects() const { return objects_; }
    // The size of the rectangle given to the last Activate.
    SIZE Size() const { return size_; }

private:
    void Tell(uint32_t notice) const;
    static bool HandleStandardMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

    const PropertyPageResources resources_;
    ComPtr<IPropertyPageSite> site_;
    std::vector<ComPtr<IUnknown>> objects_;
    SIZE size_{};
    PropertyPageDirty dirty_;
    // Last, so that the window goes first, while the site and the objects are still held.
    DialogWindow window_;
};
