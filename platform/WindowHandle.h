#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

struct WindowTraits {
    using Handle = HWND;
    static HWND Invalid() { return nullptr; }
    static bool Valid(HWND window) { return window != nullptr; }
    static void Close(HWND window) { DestroyWindow(window); }
};

// Owns a window; it must be let go on the thread that made the window.
using WindowHandle = OwnedHandle<WindowTraits>;
