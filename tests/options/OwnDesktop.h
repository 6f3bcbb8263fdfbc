#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

struct DesktopTraits {
    using Handle = HDESK;
    static HDESK Invalid() { return nullptr; }
    static bool Valid(HDESK desktop) { return desktop != nullptr; }
    static void Close(HDESK desktop) { CloseDesktop(desktop); }
};

// The suites of one program share the test prefix with every other suite
// that runs at the same time, and the window that is active, with the
// keyboard focus, is one per desktop. A program that drives its windows by
// focus gives its own threads a desktop of their own.
class OwnDesktop {
public:
    // The desktop of the program's main thread, made on first use.
    static HDESK Handle();
    // Moves the calling thread, which has no windows yet, onto it.
    static bool Join();
};
