#include "kit/ControlWindow.h"
#include "kit/Module.h"

bool ControlWindow::Create(HWND parent, const RECT& position, Handler handler) {
    WNDCLASSEXW windowClass{};
    // A context of its own: a control that draws on every tick gets it back
    // at once, rather than one from the shared cache made up anew.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = ClassName;
    return CreateWindowOf(windowClass, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, parent, position,
                          std::move(handler));
}

void ControlWindow::UnregisterWindowClass() {
    // Windows refuses this while a window of the class exists, so each must be destroyed first.
    UnregisterClassW(ClassName, Module::Instance());
}
