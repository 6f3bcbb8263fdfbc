#pragma once
#include "kit/ErrorBoundary.h"
#include <ocidl.h>
#include <cstddef>

// IQuickActivate of a control that also offers IOleObject and IViewObjectEx:
// one call gives the control its site and view advise sink and hands back its
// status flags, through the same methods a host would call one by one.
template <class Derived>
class quick_activate : public IQuickActivate {
public:
    using interface_type = IQuickActivate;

    STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override {
        if (container == nullptr || control == nullptr) return E_POINTER;
        // Older containers hand a shorter record; the first three members are all this control reads.
        if (container->cbSize < offsetof(QACONTAINER, pPropertyNotifySink) || control->cbSize < sizeof(QACONTROL))
            return E_INVALIDARG;
        return ComBoundary([&] {
            const HRESULT sited = Object()->SetClientSite(container->pClientSite);
            if (container->pAdviseSink != nullptr) View()->SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
            DWORD status = 0;
            if (FAILED(Object()->GetMiscStatus(DVASPECT_CONTENT, &status))) status = 0;
            DWORD viewStatus = 0;
            View()->GetViewStatus(&viewStatus);
            control->dwMiscStatus = status;
            control->dwViewStatus = viewStatus;
            control->dwEventCookie = 0;
            control->dwPropNotifyCookie = 0;
            control->dwPointerActivationPolicy = 0;
            return sited;
        });
    }

    STDMETHODIMP SetContentExtent(LPSIZEL size) override { return Object()->SetExtent(DVASPECT_CONTENT, size); }
    STDMETHODIMP GetContentExtent(LPSIZEL size) override { return Object()->GetExtent(DVASPECT_CONTENT, size); }

private:
    IOleObject* Object() { return static_cast<Derived*>(this); }
    IViewObjectEx* View() { return static_cast<Derived*>(this); }
};
