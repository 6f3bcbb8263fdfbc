#pragma once
#include <windows.h>

// Posts a private notice (wParam 0, lParam 0) to a window; never waits. A
// post to a window that no longer exists is lost, which callers accept.
void PostNotice(HWND window, UINT message);
