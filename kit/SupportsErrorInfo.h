#pragma once
#include <oaidl.h>

// ISupportErrorInfo: S_OK for the listed interfaces, S_FALSE for any other.
template <class... Interfaces>
class supports_error_info : public ISupportErrorInfo {
public:
    using interface_type = ISupportErrorInfo;

    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override {
        return ((IsEqualIID(iid, __uuidof(Interfaces))) || ...) ? S_OK : S_FALSE;
    }
};
