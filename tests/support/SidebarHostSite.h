#pragma once
#include "kit/Implements.h"
#include <ocidl.h>
#include <string>
#include <vector>

// A stand-in of the sidebar host's client site. Besides IOleClientSite it
// can offer the host's settings interface {E7C0BEB7-...} and its user
// interface services {C5006908-...}, each through a method table of its own
// making: the methods the control calls sit at 13, 14, 22 and 23, and at 26,
// with the arguments the host expects; every other slot records that it was
// called. Each call is recorded as one line with its arguments.
class SidebarHostSite final : public implements<SidebarHostSite, IOleClientSite> {
public:
    SidebarHostSite();
    ~SidebarHostSite();

    bool offerSettings = true;
    bool offerUiServices = true;
    std::vector<std::string> calls;
    // The last about text, as given.
    std::wstring aboutText;
    // The pictures handed over, each still held with a reference of the site's.
    std::vector<IUnknown*> pictures;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    // IOleClientSite: nothing but the identity matters here.
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // The host's interfaces as raw objects: a method table and their site.
    struct HostInterface {
        void* const* table;
        SidebarHostSite* site;
    };

    // What a picture is: its type and size in pixels.
    static std::string Describe(IUnknown* picture);

private:
    HostInterface settings_;
    HostInterface uiServices_;
};
