/*
 * Relays a page's calls to the frame under the page number given to Attach. After Detach, status
 * notices succeed without effect and keystrokes are answered with S_FALSE, while the locale stays
 * readable.
 */
#include "kit/PropertyFrameSite.h"
#include "kit/PropertyFrame.h"

// The frame is held as a plain pointer, so it must call Detach before it goes.
void PropertyFrameSite::Attach(PropertyFrame* frame, size_t page, LCID locale) {
    frame_ = frame;
    page_ = page;
    locale_ = locale;
}

STDMETHODIMP PropertyFrameSite::OnStatusChange(DWORD flags) {
    return ComBoundary([&] {
        if (frame_ != nullptr) frame_->StatusChanged(page_, flags);
        return S_OK;
    });
}

STDMETHODIMP PropertyFrameSite::GetLocaleID(LCID* locale) {
    if (locale == nullptr) return E_POINTER;
    *locale = locale_;
    return S_OK;
}

STDMETHODIMP PropertyFrameSite::GetPageContainer(IUnknown** container) {
    // As the interface's documentation demands of every site.
    if (container != nullptr) *container = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP PropertyFrameSite::TranslateAccelerator(MSG* message) {
    if (message == nullptr) return E_POINTER;
    return ComBoundary([&] { return frame_ != nullptr ? frame_->TranslateForPage(*message) : S_FALSE; });
}
