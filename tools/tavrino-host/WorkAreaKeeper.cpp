/*
 * Moves windows owned by a strip into the work area of the strip's monitor as they are activated.
 * Keep() registers a strip and installs the thread's hook if there is none yet; Hook() then looks
 * up each activated window's root owner among the strips. All state is per thread, so Leave()
 * finds a keeper only on the thread that called Keep().
 */
#include "tools/tavrino-host/WorkAreaKeeper.h"
#include "tools/tavrino-host/HostHandles.h"
#include "tools/tavrino-host/StripPlacement.h"
#include <algorithm>
#include <vector>

namespace {

// The thread's keepers and its one hook: a hook has no context of its own.
struct ThreadKeepers {
    // Parallel lists: the strip at an index belongs to the keeper at the same index, so both are
    // added to and erased from together.
    std::vector<WorkAreaKeeper*> keepers;
    std::vector<HWND> strips;
    WindowsHookHandle hook;
};
thread_local ThreadKeepers threadKeepers;

}  // namespace

WorkAreaKeeper::~WorkAreaKeeper() { Leave(); }

bool WorkAreaKeeper::Keep(HWND strip) {
    Leave();
    ThreadKeepers& thread = threadKeepers;
    if (!thread.hook) {
        thread.hook.Reset(SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId()));
        if (!thread.hook) return false;
    }
    thread.keepers.push_back(this);
    thread.strips.push_back(strip);
    return true;
}

void WorkAreaKeeper::Leave() {
    ThreadKeepers& thread = threadKeepers;
    const auto at = std::find(thread.keepers.begin(), thread.keepers.end(), this);
    if (at == thread.keepers.end()) return;
    // The index has to be worked out before the next line, which invalidates the iterator.
    thread.strips.erase(thread.strips.begin() + (at - thread.keepers.begin()));
    thread.keepers.erase(at);
    if (thread.keepers.empty()) thread.hook.Reset();
}

void WorkAreaKeeper::KeepInside(HWND window, HWND strip) {
    RECT rect{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetWindowRect(window, &rect) ||
        !GetMonitorInfoW(MonitorFromWindow(strip, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
    const RECT& work = monitor.rcWork;
    const StripRect inside = ::KeepInside(StripRect{rect.left, rect.top, rect.right, rect.bottom},
                                          StripRect{work.left, work.top, work.right, work.bottom});
    // A window already inside is left alone, which spares it a needless move.
    if (inside.Left == rect.left && inside.Top == rect.top) return;
    SetWindowPos(window, nullptr, inside.Left, inside.Top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK WorkAreaKeeper::Hook(int code, WPARAM wParam, LPARAM lParam) {
    ThreadKeepers& thread = threadKeepers;
    if (code == HCBT_ACTIVATE) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        const HWND root = GetAncestor(window, GA_ROOTOWNER);
        // A strip is its own root owner, so the first test leaves the strip itself where it is.
        if (root != window && std::find(thread.strips.begin(), thread.strips.end(), root) != thread.strips.end())
            KeepInside(window, root);
    }
    return CallNextHookEx(thread.hook.Get(), code, wParam, lParam);
}
