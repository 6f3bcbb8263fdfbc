#pragma once
#include <ocidl.h>

struct GadgetState;
class TavrinoGadget;

// Where the control's settings live: the host's persisted stream
// (IPersistStreamInit, and IPersist through it) and the options page that
// edits them (ISpecifyPropertyPages). Loaded settings take effect at once.
class GadgetPersistence : public IPersistStreamInit, public ISpecifyPropertyPages {
public:
    using interface_type = IPersistStreamInit;

    // IPersist, IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(IStream* stream) override;
    STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override;

    // ISpecifyPropertyPages
    STDMETHODIMP GetPages(CAUUID* pages) override;

protected:
    ~GadgetPersistence() = default;

private:
    virtual GadgetState& Shared() = 0;
    virtual TavrinoGadget& Control() = 0;
};
