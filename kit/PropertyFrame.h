#pragma once
#include "kit/ComPtr.h"
#include "kit/DialogWindow.h"
#include <ocidl.h>
#include <optional>
#include <string>
#include <vector>

// The kit's property frame, with the parameters of OleCreatePropertyFrame:
// a modal dialog owned by the owner's top-level window that shows the pages
// of the given classes for the given objects, with OK, Cancel and Apply. A
// page's dirty notice enables Apply; Apply and OK apply the pages that have
// changed since they last applied, and OK then closes. Keystrokes go to the
// shown page's TranslateAccelerator first, except Tab and Escape, which move
// through the whole frame and cancel it. At the end every page is
// deactivated and released from its objects and its site, then let go.
// x and y are reserved, as for the standard frame: the frame is centred on
// its owner.
HRESULT ShowPropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, LPUNKNOWN* objects,
                          ULONG pageCount, LPCLSID pageClasses, LCID locale, DWORD reserved, LPVOID reservedPointer);

// A frame function: ShowPropertyFrame, or the platform's OleCreatePropertyFrame.
using PropertyFrameFunction = decltype(&ShowPropertyFrame);

// The pages that the object names (ISpecifyPropertyPages), for that object
// alone, in a frame with the caption, in the user's locale. S_OK without a
// frame when the object names no page.
HRESULT ShowObjectPages(HWND owner, IUnknown* object, LPCOLESTR caption, PropertyFrameFunction frame = &ShowPropertyFrame);

class PropertyFrame {
public:
    // The identifiers of the frame's own controls besides OK and Cancel.
    static constexpr int ApplyButton = 0x3021;
    static constexpr int PageTabs = 0x3020;

    PropertyFrame(HWND owner, std::wstring caption, ULONG objectCount, LPUNKNOWN* objects, LCID locale);
    ~PropertyFrame();
    PropertyFrame(const PropertyFrame&) = delete;
    PropertyFrame& operator=(const PropertyFrame&) = delete;

    // Shows the pages until the frame closes.
    HRESULT Run(ULONG pageCount, const CLSID* pageClasses);

    // What the pages' sites pass on.
    void StatusChanged(size_t page, DWORD flags);
    HRESULT TranslateForPage(MSG& message);

private:
    struct Page {
        ComPtr<IPropertyPage> Object;
        ComPtr<IPropertyPageSite> Site;
        std::wstring Title;
        SIZE Size{};
        // The frame's window that the page lives in; destroyed with the frame.
        HWND Holder = nullptr;
        bool Active = false;
        // A dirty notice came since the page last applied.
        bool Changed = false;
    };

    HRESULT MakePages(ULONG pageCount, const CLSID* pageClasses);
    bool MakeWindow();
    void ShowPage(size_t index);
    HWND MakeHolder() const;
    bool ApplyChanges();
    void UpdateApplyButton();
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);
    std::optional<WPARAM> RunLoop();
    bool Translate(MSG& message);
    void Close();

    const HWND owner_;
    const std::wstring caption_;
    const ULONG objectCount_;
    LPUNKNOWN* const objects_;
    const LCID locale_;
    std::vector<Page> pages_;
    size_t current_ = 0;
    std::optional<size_t> applying_;
    RECT pageRect_{};
    bool closing_ = false;
    bool ownerDisabled_ = false;
    DialogWindow window_;
};
