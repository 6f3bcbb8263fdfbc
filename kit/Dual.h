#pragma once
#include "kit/ComPtr.h"
#include "kit/ErrorBoundary.h"
#include "kit/TypeLibrary.h"
#include <oleauto.h>

// The dispatch half of a dual interface, worked from the interface's type
// information in the registered library. Calls through the method table do
// not need the library. A later version of an interface derives from the
// earlier one, so the latest one's dispatch answers every member of both.
template <class Interface, TypeLibrary& (*Library)()>
class dual : public Interface {
public:
    using interface_type = Interface;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return Library().TypeInfoOf(__uuidof(Interface), locale, info);
    }

    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (names == nullptr || ids == nullptr) return E_POINTER;
        ComPtr<ITypeInfo> info;
        const HRESULT result = Library().TypeInfoOf(__uuidof(Interface), locale, info.Put());
        if (FAILED(result)) return result;
        return info->GetIDsOfNames(names, count, ids);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (parameters == nullptr) return E_POINTER;
        return ComBoundary([&] {
            ComPtr<ITypeInfo> info;
            const HRESULT found = Library().TypeInfoOf(__uuidof(Interface), locale, info.Put());
            if (FAILED(found)) return found;
            const HRESULT called =
                info->Invoke(static_cast<Interface*>(this), id, flags, parameters, result, exception, argumentError);
            // A failure of the method itself (not of the dispatch) reaches a
            // script host as an exception with the method's error information.
            if (FAILED(called) && HRESULT_FACILITY(called) != FACILITY_DISPATCH && exception != nullptr) {
                ExceptionFromErrorInfo(called, exception);
                return DISP_E_EXCEPTION;
            }
            return called;
        });
    }
};
