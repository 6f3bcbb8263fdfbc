#pragma once
#include <windows.h>
#include <functional>

// A window of this module whose messages go to a handler on the creating
// thread. The handler answers true with a result for the messages it
// handles; every other message goes to the default procedure.
class HandlerWindow {
public:
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    HandlerWindow() = default;
    ~HandlerWindow() { Destroy(); }
    HandlerWindow(const HandlerWindow&) = delete;
    HandlerWindow& operator=(const HandlerWindow&) = delete;

    void Destroy();
    HWND Handle() const { return window_; }

protected:
    // Registers the class (its procedure is this kit's; a second registration
    // fails harmlessly) and makes the window; false when it could not be made.
    // The handler sees the window's messages from its first on, with Handle() set.
    bool CreateWindowOf(WNDCLASSEXW windowClass, DWORD style, HWND parent, const RECT& position, Handler handler,
                        DWORD extendedStyle = 0, const wchar_t* title = L"");

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};
