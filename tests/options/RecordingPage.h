#pragma once
// An options page in a wrapper that records every call a frame makes on it,
// and gives the page a site of its own in front of the frame's, so that a
// test sees whether the page let go of it.
#include "kit/Implements.h"
#include "options/TavrinoGadgetPropPage.h"
#include <string>
#include <vector>

class SiteProxy final : public implements<SiteProxy, IPropertyPageSite> {
public:
    // How many proxies exist.
    static inline int Alive = 0;
    ComPtr<IPropertyPageSite> Inner;

    SiteProxy() { ++Alive; }
    ~SiteProxy() { --Alive; }

    STDMETHODIMP OnStatusChange(DWORD flags) override { return Inner->OnStatusChange(flags); }
    STDMETHODIMP GetLocaleID(LCID* locale) override { return Inner->GetLocaleID(locale); }
    STDMETHODIMP GetPageContainer(IUnknown** container) override { return Inner->GetPageContainer(container); }
    STDMETHODIMP TranslateAccelerator(MSG* message) override { return Inner->TranslateAccelerator(message); }
};

class RecordingPage final : public implements<RecordingPage, IPropertyPage> {
public:
    // Every call on every recording page, in order.
    static inline std::vector<std::string> Calls;

    HRESULT Initialize() { return TavrinoGadgetPropPage::CreateInstance(nullptr, IID_IPropertyPage, wrapped_.PutVoid()); }
    void FinalRelease() { Calls.push_back("last Release"); }

    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
        Calls.push_back(site ? "SetPageSite site" : "SetPageSite none");
        if (site == nullptr) return wrapped_->SetPageSite(nullptr);
        ComPtr<SiteProxy> proxy;
        SiteProxy::CreateInstance(nullptr, IID_IPropertyPageSite, proxy.PutVoid());
        proxy->Inner = ComPtr<IPropertyPageSite>(site);
        return wrapped_->SetPageSite(proxy.Get());
    }
    // A button of the page's own, made in the parent before the page's dialog.
    static inline bool AddsButton = false;
    static constexpr int ButtonId = 1234;

    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL modal) override {
        Calls.push_back("Activate");
        if (AddsButton)
            CreateWindowExW(0, L"Button", L"Extra", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect->left, rect->top, 40, 14,
                            parent, reinterpret_cast<HMENU>(INT_PTR(ButtonId)), nullptr, nullptr);
        return wrapped_->Activate(parent, rect, modal);
    }
    STDMETHODIMP Deactivate() override {
        Calls.push_back("Deactivate");
        return wrapped_->Deactivate();
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
        Calls.push_back("GetPageInfo");
        return wrapped_->GetPageInfo(info);
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override {
        Calls.push_back("SetObjects " + std::to_string(count));
        return wrapped_->SetObjects(count, objects);
    }
    STDMETHODIMP Show(UINT command) override {
        Calls.push_back(command == SW_HIDE ? "Show hide" : "Show");
        return wrapped_->Show(command);
    }
    STDMETHODIMP Move(LPCRECT rect) override {
        Calls.push_back("Move");
        return wrapped_->Move(rect);
    }
    STDMETHODIMP IsPageDirty() override {
        Calls.push_back("IsPageDirty");
        return wrapped_->IsPageDirty();
    }
    STDMETHODIMP Apply() override {
        Calls.push_back("Apply");
        return wrapped_->Apply();
    }
    STDMETHODIMP Help(LPCOLESTR directory) override {
        Calls.push_back("Help");
        return wrapped_->Help(directory);
    }
    STDMETHODIMP TranslateAccelerator(MSG* message) override {
        // Many a keystroke: recorded once in a row.
        if (Calls.empty() || Calls.back() != "TranslateAccelerator") Calls.push_back("TranslateAccelerator");
        return wrapped_->TranslateAccelerator(message);
    }

private:
    ComPtr<IPropertyPage> wrapped_;
};
