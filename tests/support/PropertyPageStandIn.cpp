/*
 * Does just enough of a property page's work for a frame to place, show and close it. The objects
 * it is given go into static members, because the frame makes the page itself and the test has no
 * pointer to it. A Registration must be alive when the frame creates the page, as that is how COM
 * finds the class.
 */
#include "tests/support/PropertyPageStandIn.h"
#include <cwchar>

ULONG PropertyPageStandIn::objectCount = 0;
IUnknown* PropertyPageStandIn::firstObject = nullptr;

PropertyPageStandIn::~PropertyPageStandIn() {
    if (window_ != nullptr) DestroyWindow(window_);
    if (site_ != nullptr) site_->Release();
    // The static reference ends with the page, so a test must look at the first object while the
    // page lives.
    if (firstObject != nullptr) firstObject->Release();
    firstObject = nullptr;
}

STDMETHODIMP PropertyPageStandIn::SetPageSite(IPropertyPageSite* site) {
    if (site_ != nullptr) site_->Release();
    site_ = site;
    if (site_ != nullptr) site_->AddRef();
    return S_OK;
}

STDMETHODIMP PropertyPageStandIn::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (rect == nullptr) return E_POINTER;
    // Created without WS_VISIBLE, so the window stays hidden until Show.
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, rect->left, rect->top, rect->right - rect->left,
                              rect->bottom - rect->top, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    return window_ != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP PropertyPageStandIn::Deactivate() {
    if (window_ != nullptr) DestroyWindow(window_);
    // Cleared so that the destructor does not destroy it again and Show and Move do nothing.
    window_ = nullptr;
    return S_OK;
}

STDMETHODIMP PropertyPageStandIn::GetPageInfo(PROPPAGEINFO* info) {
    if (info == nullptr) return E_POINTER;
    static const wchar_t title[] = L"Stand-in";
    info->cb = sizeof(PROPPAGEINFO);
    // The caller frees the title with the COM task allocator, so it must come from there.
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(title)));
    if (info->pszTitle != nullptr) wcscpy(info->pszTitle, title);
    info->size = SIZE{200, 100};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP PropertyPageStandIn::SetObjects(ULONG count, IUnknown** objects) {
    objectCount = count;
    if (firstObject != nullptr) firstObject->Release();
    firstObject = nullptr;
    // Asking for IUnknown gives the object's COM identity, which can be compared by pointer, and a
    // reference that the next SetObjects or the destructor releases.
    if (count > 0 && objects != nullptr && objects[0] != nullptr)
        objects[0]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&firstObject));
    return S_OK;
}

STDMETHODIMP PropertyPageStandIn::Show(UINT show) {
    if (window_ != nullptr) ShowWindow(window_, show);
    return S_OK;
}

STDMETHODIMP PropertyPageStandIn::Move(LPCRECT rect) {
    if (rect == nullptr) return E_POINTER;
    if (window_ != nullptr)
        MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

PropertyPageStandIn::Registration::Registration(const CLSID& classId) {
    CoRegisterClassObject(classId, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
}

PropertyPageStandIn::Registration::~Registration() {
    if (cookie_ != 0) CoRevokeClassObject(cookie_);
}
