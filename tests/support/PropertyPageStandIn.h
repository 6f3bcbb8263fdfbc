#pragma once
#include "kit/ClassObject.h"
#include "kit/Implements.h"
#include <ocidl.h>

// A property page that stands in for a control's own while a test drives a
// property frame: it shows an empty child window and records what objects
// the frame gave it. Registered for the test's life under a page's class
// identifier, it is the page a frame makes for that identifier.
class PropertyPageStandIn final : public implements<PropertyPageStandIn, IPropertyPage> {
public:
    // What the last page was given: the number of objects and the first one's identity.
    static ULONG objectCount;
    static IUnknown* firstObject;

    ~PropertyPageStandIn();

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override;
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override;
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override;
    STDMETHODIMP Show(UINT show) override;
    STDMETHODIMP Move(LPCRECT rect) override;
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

    // Registers the stand-in's class object under a class identifier until destroyed.
    class Registration {
    public:
        explicit Registration(const CLSID& classId);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        ClassObject factory_{&PropertyPageStandIn::CreateInstance};
        DWORD cookie_ = 0;
    };

private:
    IPropertyPageSite* site_ = nullptr;
    HWND window_ = nullptr;
};
