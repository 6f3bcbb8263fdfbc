#pragma once
#include "kit/HandlerWindow.h"

// A message-only window (parent HWND_MESSAGE) whose messages go to a handler
// on the creating thread. The handler answers true with a result for the
// messages it handles; every other message goes to the default procedure.
class MessageWindow : public HandlerWindow {
public:
    bool Create(Handler handler);

    // The window class of every message window of this module.
    static constexpr wchar_t ClassName[] = L"TavrinoMessageWindow";
    // Removes the class; for a module that is being unloaded.
    static void UnregisterWindowClass();
};
