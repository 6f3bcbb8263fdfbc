#pragma once
#include "kit/ComPtr.h"
#include "kit/ErrorBoundary.h"
#include "kit/TypeLibrary.h"
#include <oleauto.h>

// The dispatch half of a dual interface, worked from the interface's type
// information in the registered library. Calls through the method table do
// not need the library.
//
// A script reaches an object through its one IDispatch only, so the default
// dual interface may also answer the names of later interfaces of the same
// object (Also...): their members get the ids of their own interface plus
// AlsoIdStep times their place in the list, and such a call goes to that
// interface's method table. The interface's own names and ids are unchanged.
template <class Interface, TypeLibrary& (*Library)(), class... Also>
class dual : public Interface {
public:
    using interface_type = Interface;
    static constexpr DISPID AlsoIdStep = 0x10000;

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
        HRESULT result = IdsOf(__uuidof(Interface), 0, names, count, locale, ids);
        DISPID step = 0;
        // The first of the later interfaces that knows the member's name answers.
        ((result = result == DISP_E_UNKNOWNNAME ? IdsOf(__uuidof(Also), step += AlsoIdStep, names, count, locale, ids)
                                                : result),
         ...);
        return result;
    }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override {
        if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        if (parameters == nullptr) return E_POINTER;
        return ComBoundary([&] {
            if constexpr (sizeof...(Also) > 0) {
                const DISPID place = id >= AlsoIdStep ? id / AlsoIdStep : 0;
                if (place > 0) {
                    HRESULT called = DISP_E_MEMBERNOTFOUND;
                    DISPID step = 0;
                    ((called = (step += AlsoIdStep) == place * AlsoIdStep
                                   ? InvokeOn<Also>(id - step, locale, flags, parameters, result, exception,
                                                    argumentError)
                                   : called),
                     ...);
                    return called;
                }
            }
            return InvokeWith(__uuidof(Interface), static_cast<Interface*>(this), id, locale, flags, parameters, result,
                              exception, argumentError);
        });
    }

private:
    static HRESULT IdsOf(REFIID of, DISPID offset, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
        ComPtr<ITypeInfo> info;
        const HRESULT result = Library().TypeInfoOf(of, locale, info.Put());
        if (FAILED(result)) return result;
        const HRESULT found = info->GetIDsOfNames(names, count, ids);
        if (SUCCEEDED(found) && offset != 0)
            for (UINT i = 0; i < count; ++i)
                if (ids[i] >= 0 && ids[i] < AlsoIdStep) ids[i] += offset;
        return found;
    }

    template <class Other>
    HRESULT InvokeOn(DISPID id, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                     UINT* argumentError) {
        ComPtr<Other> other;
        if (FAILED(static_cast<Interface*>(this)->QueryInterface(__uuidof(Other), other.PutVoid())) || !other)
            return DISP_E_MEMBERNOTFOUND;
        return InvokeWith(__uuidof(Other), other.Get(), id, locale, flags, parameters, result, exception, argumentError);
    }

    static HRESULT InvokeWith(REFIID of, void* instance, DISPID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                              VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
        ComPtr<ITypeInfo> info;
        const HRESULT found = Library().TypeInfoOf(of, locale, info.Put());
        if (FAILED(found)) return found;
        const HRESULT called = info->Invoke(instance, id, flags, parameters, result, exception, argumentError);
        // A failure of the method itself (not of the dispatch) reaches a
        // script host as an exception with the method's error information.
        if (FAILED(called) && HRESULT_FACILITY(called) != FACILITY_DISPATCH && exception != nullptr) {
            ExceptionFromErrorInfo(called, exception);
            return DISP_E_EXCEPTION;
        }
        return called;
    }
};
