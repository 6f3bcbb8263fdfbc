#include "kit/DialogWindow.h"
#include "kit/DialogWindowTemplate.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"

bool DialogWindow::Create(UINT templateId, HWND parent, Handler handler) {
    Destroy();
    handler_ = std::move(handler);
    CreateDialogParamW(Module::Instance(), MAKEINTRESOURCEW(templateId), parent, Procedure,
                       reinterpret_cast<LPARAM>(this));
    return window_.Get() != nullptr;
}

bool DialogWindow::Create(const void* dialogTemplate, HWND parent, Handler handler) {
    Destroy();
    handler_ = std::move(handler);
    CreateDialogIndirectParamW(Module::Instance(), static_cast<LPCDLGTEMPLATEW>(dialogTemplate), parent, Procedure,
                               reinterpret_cast<LPARAM>(this));
    return window_.Get() != nullptr;
}

void DialogWindow::Destroy() {
    if (HWND window = window_.Get()) {
        // The handler belongs to an owner that may be half gone by now.
        SetWindowLongPtrW(window, DWLP_USER, 0);
        window_.Reset();
    }
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded(
        [&]() -> INT_PTR {
            if (message == WM_INITDIALOG) {
                auto* created = reinterpret_cast<DialogWindow*>(lParam);
                SetWindowLongPtrW(window, DWLP_USER, lParam);
                created->window_.Reset(window);
            }
            auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(window, DWLP_USER));
            if (self == nullptr) return FALSE;
            if (message == WM_NCDESTROY) {
                // Destroyed from outside, with its parent: nothing is left to destroy.
                SetWindowLongPtrW(window, DWLP_USER, 0);
                if (self->window_.Get() == window) self->window_.Release();
                return FALSE;
            }
            INT_PTR result = FALSE;
            if (self->handler_ && self->handler_(message, wParam, lParam, result)) return result;
            // Unhandled, the dialog manager gives the first control the focus.
            return message == WM_INITDIALOG ? TRUE : FALSE;
        },
        [](HRESULT) -> INT_PTR { return FALSE; });
}

SIZE DialogWindow::DialogUnitsToPixels(SIZE units, const std::u16string& face, uint16_t points) {
    DialogWindowTemplate measure;
    measure.Style = WS_POPUP | DS_SETFONT;
    measure.PointSize = points;
    measure.Weight = FW_NORMAL;
    measure.Charset = DEFAULT_CHARSET;
    measure.Face = face;
    const std::vector<uint16_t> words = measure.Write();
    DialogWindow dialog;
    RECT rect{0, 0, units.cx, units.cy};
    // Never shown, and given no focus, so that it takes the activation from no one.
    const auto unfocused = [](UINT message, WPARAM, LPARAM, INT_PTR& result) {
        result = FALSE;
        return message == WM_INITDIALOG;
    };
    if (dialog.Create(words.data(), nullptr, unfocused) && MapDialogRect(dialog.Handle(), &rect))
        return {rect.right, rect.bottom};
    // Without a window, the units of the system font.
    const LONG base = GetDialogBaseUnits();
    return {MulDiv(units.cx, LOWORD(base), 4), MulDiv(units.cy, HIWORD(base), 8)};
}
