#include "kit/DialogWindow.h"
#include "kit/DialogWindowTemplate.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "platform/SelectedObject.h"
#include <algorithm>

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
    return DialogBoundary(window, message, [&]() -> INT_PTR {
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
    });
}

SIZE DialogWindow::DialogUnitsToPixels(SIZE units, const std::u16string& face, uint16_t points) {
    // The dialog manager's own rule for a dialog in a font of its own: the
    // horizontal base unit is the average width of the 52 Latin letters, the
    // vertical one the font's height. Measured on a memory context, so that
    // no window of ours is made (one that took the activation, even hidden,
    // would take it from the caller's windows).
    const LONG base = GetDialogBaseUnits();
    SIZE unit{LOWORD(base), HIWORD(base)};
    MemoryDcHandle dc(CreateCompatibleDC(nullptr));
    LOGFONTW font{};
    font.lfHeight = dc ? -MulDiv(points, GetDeviceCaps(dc.Get(), LOGPIXELSY), 72) : 0;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    const size_t length = std::min(face.size(), size_t(LF_FACESIZE - 1));
    std::copy_n(face.begin(), length, font.lfFaceName);
    FontHandle made(dc ? CreateFontIndirectW(&font) : nullptr);
    if (made) {
        const SelectedObject selected(dc.Get(), made.Get());
        TEXTMETRICW metrics{};
        SIZE letters{};
        static const wchar_t alphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        if (GetTextMetricsW(dc.Get(), &metrics) && GetTextExtentPoint32W(dc.Get(), alphabet, 52, &letters)) {
            unit.cx = (letters.cx / 26 + 1) / 2;
            unit.cy = metrics.tmHeight;
        }
    }
    return {MulDiv(units.cx, unit.cx, 4), MulDiv(units.cy, unit.cy, 8)};
}
