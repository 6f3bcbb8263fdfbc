#include "kit/MessageWindow.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"

bool MessageWindow::Create(Handler handler) {
    Destroy();
    handler_ = std::move(handler);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = Module::Instance();
    windowClass.lpszClassName = ClassName;
    // Registered by the first window; a second registration fails harmlessly.
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, Module::Instance(), this);
    return window_ != nullptr;
}

void MessageWindow::Destroy() {
    if (HWND window = window_) {
        window_ = nullptr;
        DestroyWindow(window);
    }
}

void MessageWindow::UnregisterWindowClass() {
    UnregisterClassW(ClassName, Module::Instance());
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<MessageWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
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
