#pragma once
#include "platform/WindowHandle.h"
#include <windows.h>
#include <cstdint>
#include <functional>
#include <string>

// A modeless dialog window whose messages go to a handler on the creating
// thread. The handler already sees WM_INITDIALOG, while the window is being
// made; once the window is being destroyed it sees nothing more. The dialog
// procedure is an error boundary: an exception leaves the message
// unhandled (FALSE), as the dialog manager's default.
class DialogWindow {
public:
    // Answers true, with the dialog procedure's result, for the messages it handles.
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)>;

    DialogWindow() = default;
    ~DialogWindow() { Destroy(); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // From a dialog template resource of this module.
    bool Create(UINT templateId, HWND parent, Handler handler);
    // From a template in memory (DWORD-aligned).
    bool Create(const void* dialogTemplate, HWND parent, Handler handler);
    void Destroy();
    HWND Handle() const { return window_.Get(); }

    // A size in dialog units in pixels, as a dialog with the given font maps it.
    static SIZE DialogUnitsToPixels(SIZE units, const std::u16string& face, uint16_t points);

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Handler handler_;
    WindowHandle window_;
};
