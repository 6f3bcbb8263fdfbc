/*
 * Serves as a class factory whose references and server locks both hold the module, while creation
 * is passed to the function given at construction.
 */
#include "kit/ClassObject.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"

STDMETHODIMP ClassObject::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
        *out = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) ClassObject::AddRef() {
    const LONG count = InterlockedIncrement(&references_);
    // Only the step from 0 to 1 locks, so three references hold one module lock.
    if (count == 1) Module::Lock();
    return static_cast<ULONG>(count);
}

STDMETHODIMP_(ULONG) ClassObject::Release() {
    const LONG count = InterlockedDecrement(&references_);
    // Zero deletes nothing; a later AddRef starts again from 0 and locks anew.
    if (count == 0) Module::Unlock();
    return static_cast<ULONG>(count);
}

STDMETHODIMP ClassObject::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // An outer object may ask only for IUnknown when it aggregates.
    if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return ComBoundary([&] { return creator_(outer, iid, out); });
}

STDMETHODIMP ClassObject::LockServer(BOOL lock) {
    if (lock)
        Module::Lock();
    else
        Module::Unlock();
    return S_OK;
}
