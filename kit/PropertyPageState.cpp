#include "kit/PropertyPageState.h"
#include "kit/InputMessages.h"
#include "kit/DialogWindowTemplate.h"
#include "kit/Module.h"
#include "platform/StringResource.h"
#include <commctrl.h>
#include <cstring>

HRESULT PropertyPageState::SetPageSite(IPropertyPageSite* site) {
    if (site == nullptr) {
        site_.Reset();
        return S_OK;
    }
    if (site_) return E_UNEXPECTED;
    site_ = ComPtr<IPropertyPageSite>(site);
    return S_OK;
}

HRESULT PropertyPageState::Activate(HWND parent, LPCRECT rect, DialogWindow::Handler handler) {
    if (rect == nullptr) return E_POINTER;
    if (resources_.CommonControls != 0) {
        INITCOMMONCONTROLSEX classes{sizeof(classes), resources_.CommonControls};
        InitCommonControlsEx(&classes);
    }
    // A failure to make the window is not reported: the frame shows an empty page.
    window_.Create(resources_.Dialog, parent,
                   [handler = std::move(handler)](UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
                       return HandleStandardMessage(message, wParam, lParam, result) ||
                              handler(message, wParam, lParam, result);
                   });
    Move(rect);
    size_ = {rect->right - rect->left, rect->bottom - rect->top};
    return S_OK;
}

HRESULT PropertyPageState::Deactivate() {
    window_.Destroy();
    return S_OK;
}

namespace {

// A task-memory copy of a string resource of the module; nullptr for resource 0.
HRESULT CopyStringResource(UINT id, LPOLESTR& copy) {
    copy = nullptr;
    if (id == 0) return S_OK;
    const std::wstring_view text = StringResource(Module::Instance(), id);
    const size_t units = text.size();
    copy = static_cast<LPOLESTR>(CoTaskMemAlloc((units + 1) * sizeof(wchar_t)));
    if (copy == nullptr) return E_OUTOFMEMORY;
    if (units > 0) std::memcpy(copy, text.data(), units * sizeof(wchar_t));
    copy[units] = L'\0';
    return S_OK;
}

}  // namespace

HRESULT PropertyPageState::GetPageInfo(PROPPAGEINFO* info) const {
    if (info == nullptr) return E_POINTER;
    HMODULE module = Module::Instance();
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resources_.Dialog), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return E_UNEXPECTED;
    const auto dialog = DialogWindowTemplate::Read({static_cast<const uint8_t*>(bytes), SizeofResource(module, found)});
    if (!dialog) return E_UNEXPECTED;
    LPOLESTR title = nullptr;
    const HRESULT copied = CopyStringResource(resources_.Title, title);
    if (FAILED(copied)) return copied;
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = title;
    // Laid out by a property sheet, the page measures its dialog units in the sheet's font.
    info->size = DialogWindow::DialogUnitsToPixels({dialog->Width, dialog->Height}, PropertySheetFace,
                                                   PropertySheetPoints);
    info->pszHelpFile = nullptr;
    info->pszDocString = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT PropertyPageState::SetObjects(ULONG count, IUnknown** objects) {
    if (objects == nullptr) return E_POINTER;
    // Made in full first: running out of memory keeps the objects held before.
    std::vector<ComPtr<IUnknown>> taken;
    taken.reserve(count);
    for (ULONG i = 0; i < count; ++i) taken.emplace_back(objects[i]);
    objects_.swap(taken);
    return S_OK;
}

HRESULT PropertyPageState::Show(UINT command) const {
    if (!Window()) return E_UNEXPECTED;
    ShowWindow(Window(), static_cast<int>(command));
    return S_OK;
}

HRESULT PropertyPageState::Move(LPCRECT rect) const {
    if (!Window()) return E_UNEXPECTED;
    if (rect == nullptr) return E_POINTER;
    MoveWindow(Window(), rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT PropertyPageState::IsPageDirty() const {
    return dirty_.IsDirty() ? S_OK : S_FALSE;
}

HRESULT PropertyPageState::Help(LPCOLESTR) const {
    // No help of the page's own: a frame then turns to the help file named
    // in the page's information, and there is none.
    return E_NOTIMPL;
}

HRESULT PropertyPageState::Translate(MSG* message) const {
    if (message == nullptr) return E_POINTER;
    const bool keyboard = IsKeyboardMessage(message->message);
    const bool mouse = IsMouseMessage(message->message);
    if (!keyboard && !mouse) return S_FALSE;
    return Window() && IsDialogMessageW(Window(), message) ? S_OK : S_FALSE;
}

void PropertyPageState::Edited() {
    Tell(dirty_.Edited());
}

void PropertyPageState::Filled() {
    Tell(dirty_.Filled());
}

void PropertyPageState::Applied() {
    Tell(dirty_.Applied());
}

void PropertyPageState::Tell(uint32_t notice) const {
    // A page whose site has gone keeps its flag and tells no one.
    if (notice == PropertyPageDirty::NoNotice || !site_) return;
    // Held for the call: the frame may let the page go while it hears the notice.
    const ComPtr<IPropertyPageSite> site = site_;
    site->OnStatusChange(notice);
}

bool PropertyPageState::HandleStandardMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    // Whatever a frame makes of the page's extended style, the page stays a
    // control parent, so that the frame's keyboard navigation enters its controls.
    if (message == WM_STYLECHANGING && static_cast<int>(wParam) == GWL_EXSTYLE) {
        reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew |= WS_EX_CONTROLPARENT;
        result = TRUE;
        return true;
    }
    return false;
}
