#pragma once
#include "kit/HandlerWindow.h"

// The window of a control that is active in place with a window of its own:
// a visible child of the host's window. Its class redraws on horizontal and
// vertical resizing, asks for double clicks, shows the arrow cursor and has
// the system window colour as background. Every message goes to a handler
// on the creating thread; what it leaves goes to the default procedure.
class ControlWindow : public HandlerWindow {
public:
    bool Create(HWND parent, const RECT& position, Handler handler);

    static constexpr wchar_t ClassName[] = L"TavrinoControlWindow";
    // Removes the class; for a module that is being unloaded.
    static void UnregisterWindowClass();
};
