#pragma once
#include <windows.h>
#include <functional>

// A message-only window (parent HWND_MESSAGE) whose messages go to a handler
// on the creating thread. The handler answers true with a result for the
// messages it handles; every other message goes to the default procedure.
class MessageWindow {
public:
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)>;

    MessageWindow() = default;
    ~MessageWindow() { Destroy(); }
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    bool Create(Handler handler);
    void Destroy();
    HWND Handle() const { return window_; }

    // The window class of every message window of this module.
    static constexpr wchar_t ClassName[] = L"TavrinoMessageWindow";
    // Removes the class; for a module that is being unloaded.
    static void UnregisterWindowClass();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    HWND window_ = nullptr;
};
