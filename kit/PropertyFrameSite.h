#pragma once
#include "kit/Implements.h"
#include <ocidl.h>
#include <cstddef>

class PropertyFrame;

// The site that the kit's property frame gives each page: it passes the
// page's status notices and unused keystrokes to the frame and gives the
// frame's locale. A page may hold it after the frame has gone; it then
// passes nothing on.
class PropertyFrameSite final : public implements<PropertyFrameSite, IPropertyPageSite> {
public:
    void Attach(PropertyFrame* frame, size_t page, LCID locale);
    void Detach() { frame_ = nullptr; }

    STDMETHODIMP OnStatusChange(DWORD flags) override;
    STDMETHODIMP GetLocaleID(LCID* locale) override;
    STDMETHODIMP GetPageContainer(IUnknown** container) override;
    STDMETHODIMP TranslateAccelerator(MSG* message) override;

private:
    PropertyFrame* frame_ = nullptr;
    size_t page_ = 0;
    LCID locale_ = 0;
};
