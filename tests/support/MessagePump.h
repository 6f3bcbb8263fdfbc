#pragma once
#include <windows.h>
#include <functional>

// Dispatches the calling thread's messages until the condition holds or the
// time is up, sleeping only in the wait for the next message (at most a few
// milliseconds, to look at conditions that no message announces).
bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds);

// Waits, without dispatching anything, until a message of that number for
// that window (a posted message, or a timer that is due) is in the calling
// thread's queue; false when the time is up first.
bool WaitForQueuedMessage(HWND window, UINT message, DWORD timeoutMilliseconds);
