#pragma once
#include <oaidl.h>
#include <string_view>

// The ambient properties of a container, as the client site's IDispatch: a
// control in user mode on a plain window, without hatching or handles.
// Properties it does not know answer DISP_E_MEMBERNOTFOUND, as a container
// without them must.
class AmbientProperties : public IDispatch {
public:
    using interface_type = IDispatch;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

    // The value of one ambient property; false for one the host does not offer.
    static bool Value(DISPID member, VARIANT& value);
};
