/*
 * Routes dialog activations on one thread to a callback. A hook procedure has no context argument,
 * so a thread-local pointer leads it to the current watcher.
 */
#include "tests/options/DialogWatcher.h"

namespace {
thread_local DialogWatcher* watching = nullptr;
}

DialogWatcher::DialogWatcher(Callback callback)
    : callback_(std::move(callback)),
      previous_(watching),
      hook_(SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId())) {
    watching = this;
}

// Gives the thread back to the watcher before this one, so nested watchers must end in reverse
// order.
DialogWatcher::~DialogWatcher() {
    watching = previous_;
}

std::wstring DialogWatcher::Text(HWND window) {
    // One extra place holds the terminating null, and the resize then drops it.
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

LRESULT CALLBACK DialogWatcher::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && watching != nullptr) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770" && watching->callback_) watching->callback_(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
