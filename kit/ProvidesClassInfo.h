#pragma once
#include "kit/TypeLibrary.h"
#include <ocidl.h>

// IProvideClassInfo2 (and so IProvideClassInfo) for a coclass of a registered
// type library, for an object without an event interface.
template <class CoClass, TypeLibrary& (*Library)()>
class provides_class_info : public IProvideClassInfo2 {
public:
    using interface_type = IProvideClassInfo2;

    STDMETHODIMP GetClassInfo(ITypeInfo** info) override {
        if (info == nullptr) return E_POINTER;
        return Library().TypeInfoOf(__uuidof(CoClass), 0, info);
    }

    STDMETHODIMP GetGUID(DWORD, GUID* guid) override {
        if (guid == nullptr) return E_POINTER;
        *guid = GUID_NULL;
        return E_FAIL;
    }
};
