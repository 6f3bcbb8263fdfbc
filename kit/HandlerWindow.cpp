#include "kit/HandlerWindow.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"

bool HandlerWindow::CreateWindowOf(WNDCLASSEXW windowClass, DWORD style, HWND parent, const RECT& position,
                                   Handler handler, DWORD extendedStyle, const wchar_t* title) {
    Destroy();
    handler_ = std::move(handler);
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = Module::Instance();
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(extendedStyle, windowClass.lpszClassName, title, style, position.left, position.top,
                              position.right - position.left, position.bottom - position.top, parent, nullptr,
                              Module::Instance(), this);
    return window_ != nullptr;
}

void HandlerWindow::Destroy() {
    if (HWND window = window_) {
        // Cleared first, so a handler that calls Destroy during WM_DESTROY finds nothing left to
        // destroy.
        window_ = nullptr;
        DestroyWindow(window);
    }
}

LRESULT CALLBACK HandlerWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        static_cast<HandlerWindow*>(create->lpCreateParams)->window_ = window;
    }
    auto* self = reinterpret_cast<HandlerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (self != nullptr && self->window_ == window) self->window_ = nullptr;
        self = nullptr;
    }
    return WindowBoundary(window, message, wParam, lParam, [&] {
        LRESULT result = 0;
        if (self != nullptr && self->handler_ && self->handler_(message, wParam, lParam, result)) return result;
        return DefWindowProcW(window, message, wParam, lParam);
    });
}
