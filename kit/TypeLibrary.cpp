/*
 * Hands out type information from a registered library, loading it on the first request for a GUID
 * and serving later ones from a list. Lookup, loading and release all run under the module's
 * guard.
 */
#include "kit/TypeLibrary.h"
#include "kit/ComPtr.h"
#include "kit/Module.h"
#include <oleauto.h>

HRESULT TypeLibrary::TypeInfoOf(REFGUID guid, LCID locale, ITypeInfo** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Several apartments may ask at once; one of them loads, all share.
    Module::Guard guard;
    for (const Held& held : held_) {
        if (IsEqualGUID(held.guid, guid)) {
            held.info->AddRef();
            *out = held.info;
            return S_OK;
        }
    }
    ComPtr<ITypeLib> library;
    HRESULT result = LoadRegTypeLib(libraryId_, major_, minor_, locale, library.Put());
    if (FAILED(result)) return result;
    ComPtr<ITypeInfo> info;
    result = library->GetTypeInfoOfGuid(guid, info.Put());
    if (FAILED(result)) return result;
    try {
        held_.push_back({guid, info.Get()});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Two references are needed: the list keeps one until ReleaseAll, and Detach passes the other
    // to the caller.
    info->AddRef();
    *out = info.Detach();
    return S_OK;
}

void TypeLibrary::ReleaseAll() {
    Module::Guard guard;
    for (const Held& held : held_) held.info->Release();
    held_.clear();
}
