#pragma once
#include <oaidl.h>

// The sidebar host's registration objects. They are known only by these
// identifiers and by the positions of the methods the module calls (method
// numbers count the entries of the method table from 0); the slots between
// IUnknown and the first method called are never used.

// Class of the host's registrar, and the interface the module asks it for.
inline constexpr CLSID ClsidHostRegistrar = {0xAC129136, 0xEB1C, 0x4FFF, {0xB0, 0xA2, 0x6D, 0x67, 0x61, 0xBE, 0x41, 0x38}};

struct IHostRegistrar : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    // 7: announces a component with its description array.
    virtual HRESULT STDMETHODCALLTYPE StartComponentRegistration(BSTR componentId, VARIANT description) = 0;
    // 8: the registration interface of a kind named by its text.
    virtual HRESULT STDMETHODCALLTYPE GetRegistrationInterface(BSTR kind, IUnknown** registration) = 0;
    // 9: completes the registration.
    virtual HRESULT STDMETHODCALLTYPE FinishComponentRegistration() = 0;
    // 10: withdraws a component.
    virtual HRESULT STDMETHODCALLTYPE UnregisterComponent(BSTR componentId) = 0;
};
__CRT_UUID_DECL(IHostRegistrar, 0xB7BC8A9B, 0xDC73, 0x42D4, 0xAB, 0x7D, 0x17, 0x17, 0x86, 0x19, 0xC8, 0xE4)

// What method 8 hands back for "GoogleDesktop.DisplayPluginRegistration". It
// has no interface identifier of its own that the module uses.
struct IHostPluginRegistration : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Unused3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    // 7: registers the component as a display plug-in.
    virtual HRESULT STDMETHODCALLTYPE RegisterPlugin(BSTR componentId, VARIANT_BOOL flag) = 0;
};
