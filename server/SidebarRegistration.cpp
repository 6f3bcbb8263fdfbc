/*
 * Talks to the sidebar host's registrar over COM to announce or withdraw a component. Registering
 * first builds all it will send, then opens the registration, passes the plug-in flag and
 * finishes. Once the opening call has succeeded, a later failure withdraws the component. COM must
 * already be initialised on the calling thread.
 */
#include "server/SidebarRegistration.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "server/HostInterfaces.h"

namespace {

// In-process server, in-process handler or local server: wherever the host put it.
constexpr DWORD HostContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

HRESULT CreateRegistrar(ComPtr<IHostRegistrar>& registrar) {
    return CoCreateInstance(ClsidHostRegistrar, nullptr, HostContext, __uuidof(IHostRegistrar), registrar.PutVoid());
}

// The component identifier in registry form: braces, upper-case hexadecimal.
Bstr ComponentId(REFCLSID component) {
    // A GUID in this form takes 38 characters and a terminator, 39 in all, so 40 suffices and
    // StringFromGUID2 does not fail for lack of room.
    wchar_t text[40] = {};
    StringFromGUID2(component, text, 40);
    return Bstr(text);
}

// A one-dimensional array of six BSTR variants, lower bound 0, held by a
// VARIANT of type VT_ARRAY | VT_VARIANT that owns it.
HRESULT MakeDescription(BSTR title, BSTR description, BSTR icon, Variant& result) {
    // Labels and values alternate: title at index 1, description at 3, icon at 5. The labels are
    // plain literals without a BSTR's length prefix, so they may only be read as terminated text,
    // as SysAllocString does below.
    const BSTR texts[6] = {const_cast<BSTR>(L"Title"), title, const_cast<BSTR>(L"Description"), description,
                           const_cast<BSTR>(L"Icon"), icon};
    // The VARIANT owns the array from the start, so a failure half-way frees it.
    VARIANT* held = result.Put();
    held->parray = SafeArrayCreateVector(VT_VARIANT, 0, 6);
    if (held->parray == nullptr) return E_OUTOFMEMORY;
    // The type is set only once the array exists, so the VARIANT never claims an array that could
    // not be made.
    held->vt = VT_ARRAY | VT_VARIANT;
    for (LONG index = 0; index < 6; ++index) {
        Variant element;
        VARIANT* slot = element.Put();
        slot->vt = VT_BSTR;
        slot->bstrVal = SysAllocString(texts[index] != nullptr ? texts[index] : L"");
        // SafeArrayPutElement stores a copy of the variant, string included; the slot's own string
        // still belongs to this element.
        const HRESULT stored = slot->bstrVal != nullptr ? SafeArrayPutElement(held->parray, &index, slot) : E_OUTOFMEMORY;
        if (FAILED(stored)) return stored;
    }
    return S_OK;
}

}  // namespace

HRESULT SidebarRegistration::Register(REFCLSID component, BSTR title, BSTR description, BSTR icon, VARIANT_BOOL flag) {
    ComPtr<IHostRegistrar> registrar;
    HRESULT result = CreateRegistrar(registrar);
    if (FAILED(result)) return result;
    // A success without an object is treated as a failure, since the pointer is used below.
    if (!registrar) return E_NOINTERFACE;

    Variant descriptionArray;
    if (FAILED(result = MakeDescription(title, description, icon, descriptionArray))) return result;
    Bstr componentId = ComponentId(component);
    Bstr kind(L"GoogleDesktop.DisplayPluginRegistration");
    // The strings and the array are ready before the host hears of the component, so running out
    // of memory here leaves nothing to withdraw.
    if (!componentId || !kind) return E_OUTOFMEMORY;

    result = registrar->StartComponentRegistration(componentId.Get(), descriptionArray.Get());
    if (FAILED(result)) return result;

    ComPtr<IUnknown> registration;
    result = registrar->GetRegistrationInterface(kind.Get(), registration.Put());
    if (SUCCEEDED(result) && !registration) result = E_NOINTERFACE;
    if (SUCCEEDED(result))
        result = static_cast<IHostPluginRegistration*>(registration.Get())->RegisterPlugin(componentId.Get(), flag);
    if (SUCCEEDED(result)) result = registrar->FinishComponentRegistration();
    // The withdrawal's own result is dropped, so the caller sees the failure that caused it.
    if (FAILED(result)) registrar->UnregisterComponent(componentId.Get());
    return result;
}

void SidebarRegistration::Unregister(REFCLSID component) {
    ComPtr<IHostRegistrar> registrar;
    if (FAILED(CreateRegistrar(registrar)) || !registrar) return;
    Bstr componentId = ComponentId(component);
    if (componentId) registrar->UnregisterComponent(componentId.Get());
}
