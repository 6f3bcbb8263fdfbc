#pragma once
#include <unknwn.h>

// The class object of one class, shared by all callers. The class table owns
// it; while a caller outside the module holds a reference it locks the module.
class ClassObject final : public IClassFactory {
public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);
    explicit ClassObject(Creator creator) : creator_(creator) {}
    ClassObject(const ClassObject&) = delete;
    ClassObject& operator=(const ClassObject&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    const Creator creator_;
    LONG volatile references_ = 0;
};
