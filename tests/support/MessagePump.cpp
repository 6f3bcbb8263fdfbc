#include "tests/support/MessagePump.h"

namespace {

DWORD Remaining(ULONGLONG deadline) {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) return true;
        const DWORD remaining = Remaining(deadline);
        if (remaining == 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, remaining < 10 ? remaining : 10, QS_ALLINPUT);
    }
}

bool WaitForQueuedMessage(HWND window, UINT message, DWORD timeoutMilliseconds) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        MSG found;
        if (PeekMessageW(&found, window, message, message, PM_NOREMOVE)) return true;
        const DWORD remaining = Remaining(deadline);
        if (remaining == 0) return false;
        // Wakes for any new message or due timer; the queue is then looked at again.
        MsgWaitForMultipleObjectsEx(0, nullptr, remaining, QS_ALLINPUT, 0);
    }
}
