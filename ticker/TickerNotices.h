#pragma once
#include <windows.h>

// Posted to the control's notification window (wParam 0, lParam 0) when fresh
// messages may be taken: by the feed reader after every pass, and by the wait
// between messages. A fixed number, not registered at run time.
inline constexpr UINT WM_TICKER_NEXT = 49545;
