/*
 * Creates a message-only window whose procedure tallies the messages numbered WM_APP and above
 * that reach it. The object's address travels in the creation parameter to the window's user data,
 * where the static procedure finds it again. Windows runs the procedure on the creating thread, so
 * that same thread must pump.
 */
#include "tests/support/NoticeWindow.h"
#include "tests/support/MessagePump.h"

namespace {
const wchar_t ClassName[] = L"TavrinoTestNoticeWindow";
}

NoticeWindow::NoticeWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ClassName;
    RegisterClassW(&windowClass);  // fails harmlessly when already registered
    window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
}

NoticeWindow::~NoticeWindow() {
    if (window_) DestroyWindow(window_);
}

int NoticeWindow::Count(UINT message) const {
    auto found = counts_.find(message);
    return found == counts_.end() ? 0 : found->second;
}

LRESULT CALLBACK NoticeWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<NoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Lower message numbers, and whatever arrives before WM_NCCREATE has stored the pointer, go to
    // the default procedure uncounted.
    if (self && message >= WM_APP) {
        ++self->counts_[message];
        if (self->OnMessage) self->OnMessage(message);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool NoticeWindow::PumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds) {
    return PumpMessagesUntil(condition, timeoutMilliseconds);
}

void NoticeWindow::PumpFor(DWORD milliseconds) {
    // A condition that stays false makes the pump use up its whole time.
    PumpUntil([] { return false; }, milliseconds);
}

void NoticeWindow::PumpPending() {
    // The first look comes after the queue is drained, so this returns without a wait.
    PumpUntil([] { return true; }, 0);
}
