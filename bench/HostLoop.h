#pragma once
#include <functional>
#include <windows.h>

// The thread's messages run as a host's own loop runs them (GetMessage,
// TranslateMessage, DispatchMessage), until `done` holds after one of them;
// what the user-interface thread costs is measured in such a loop. A thread
// timer wakes the loop at least every `wake` milliseconds.
inline void RunHostLoop(const std::function<bool()>& done, UINT wake = 100) {
    const UINT_PTR timer = SetTimer(nullptr, 0, wake, nullptr);
    MSG message;
    while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (timer != 0) KillTimer(nullptr, timer);
}
