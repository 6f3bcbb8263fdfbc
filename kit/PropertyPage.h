#pragma once
#include "kit/ErrorBoundary.h"
#include "kit/PropertyPageState.h"
#include <ocidl.h>

// IPropertyPage with the kit's standard behaviour, for a page class that
// lists it in implements<>. The page shares the piece's PropertyPageState
// (Page()) and supplies:
//   static constexpr PropertyPageResources Resources;  its template, title, controls
//   bool OnPageMessage(UINT, WPARAM, LPARAM, INT_PTR& result);  its dialog's messages
//   HRESULT ApplyToObjects();  Apply
// and may hide OnDeactivating(), which runs while the page window still exists.
template <class Derived>
class property_page : public IPropertyPage {
public:
    using interface_type = IPropertyPage;

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
        return ComBoundary([&] { return page_.SetPageSite(site); });
    }
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override {
        return ComBoundary([&] {
            return page_.Activate(parent, rect, [this](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                return Self().OnPageMessage(message, wParam, lParam, result);
            });
        });
    }
    STDMETHODIMP Deactivate() override {
        return ComBoundary([&] {
            if (page_.Window()) Self().OnDeactivating();
            return page_.Deactivate();
        });
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
        return ComBoundary([&] { return page_.GetPageInfo(info); });
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
        return ComBoundary([&] { return page_.SetObjects(count, objects); });
    }
    STDMETHODIMP Show(UINT command) override { return page_.Show(command); }
    STDMETHODIMP Move(LPCRECT rect) override { return page_.Move(rect); }
    STDMETHODIMP IsPageDirty() override { return page_.IsPageDirty(); }
    STDMETHODIMP Apply() override {
        return ComBoundary([&] { return Self().ApplyToObjects(); });
    }
    STDMETHODIMP Help(LPCOLESTR directory) override { return page_.Help(directory); }
    STDMETHODIMP TranslateAccelerator(MSG* message) override {
        return ComBoundary([&] { return page_.Translate(message); });
    }

protected:
    property_page() : page_(Derived::Resources) {}

    PropertyPageState& Page() { return page_; }
    const PropertyPageState& Page() const { return page_; }
    void OnDeactivating() {}

private:
    Derived& Self() { return static_cast<Derived&>(*this); }

    PropertyPageState page_;
};
