/*
 * Sets up a message-only window through HandlerWindow; its class can be unregistered only once no
 * such window exists.
 */
#include "kit/MessageWindow.h"
#include "kit/Module.h"

bool MessageWindow::Create(Handler handler) {
    WNDCLASSEXW windowClass{};
    windowClass.lpszClassName = ClassName;
    return CreateWindowOf(windowClass, 0, HWND_MESSAGE, RECT{}, std::move(handler));
}

void MessageWindow::UnregisterWindowClass() {
    UnregisterClassW(ClassName, Module::Instance());
}
