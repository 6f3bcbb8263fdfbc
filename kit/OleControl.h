/*
 * Answers IOleControl without keeping any state: mnemonics are refused with E_NOTIMPL, while
 * ambient changes and event freezes are accepted with S_OK and otherwise ignored.
 */
#pragma once
#include <ocidl.h>

// IOleControl of a control without mnemonics or events.
template <class Derived>
class ole_control : public IOleControl {
public:
    using interface_type = IOleControl;

    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }
};
