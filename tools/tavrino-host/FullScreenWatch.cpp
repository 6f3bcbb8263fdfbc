/*
 * Reduces several noisy sources to one callback per change of state. WinEvent hooks and a thread
 * timer end in static callbacks that carry no object, so CheckAll goes through the thread's list
 * of registered watches and runs Check on them. Check compares the foreground window with the
 * strip's monitor and calls back only when the answer differs from the last one. The events arrive
 * through the message queue of the thread that called Watch, so that thread must pump messages and
 * must also be the one that calls Stop.
 */
#include "tools/tavrino-host/FullScreenWatch.h"
#include <algorithm>
#include <vector>

namespace {

// The thread's watches: a hook's callback has no context of its own.
thread_local std::vector<FullScreenWatch*> watches;
constexpr UINT CheckMilliseconds = 1000;

bool IsShellDesktop(HWND window) {
    if (window == GetDesktopWindow() || window == GetShellWindow()) return true;
    wchar_t name[32] = L"";
    GetClassNameW(window, name, 32);
    return wcscmp(name, L"Progman") == 0 || wcscmp(name, L"WorkerW") == 0;
}

}  // namespace

FullScreenWatch::~FullScreenWatch() { Stop(); }

bool FullScreenWatch::CoversMonitorOf(HWND window, HWND strip) {
    if (window == nullptr || strip == nullptr || !IsWindowVisible(window) || IsShellDesktop(window)) return false;
    // Windows with the strip's own root owner, such as its dialogs, do not count as another
    // application.
    if (GetAncestor(window, GA_ROOTOWNER) == GetAncestor(strip, GA_ROOTOWNER)) return false;
    const HMONITOR monitor = MonitorFromWindow(strip, MONITOR_DEFAULTTONEAREST);
    if (MonitorFromWindow(window, MONITOR_DEFAULTTONULL) != monitor) return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT rect{};
    if (!GetMonitorInfoW(monitor, &info) || !GetWindowRect(window, &rect)) return false;
    // A window counts only if it reaches all four edges: on a 1920x1080 monitor, one at -8,-8 to
    // 1928,1040 fails on the bottom edge.
    return rect.left <= info.rcMonitor.left && rect.top <= info.rcMonitor.top && rect.right >= info.rcMonitor.right &&
           rect.bottom >= info.rcMonitor.bottom;
}

bool FullScreenWatch::Watch(HWND strip, std::function<void(bool)> changed) {
    // Calling Watch again replaces the earlier watch, so this object is never listed twice.
    Stop();
    strip_ = strip;
    changed_ = std::move(changed);
    foreground_.Reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, Event, 0, 0,
                                      WINEVENT_OUTOFCONTEXT));
    moved_.Reset(SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, Event, 0, 0,
                                 WINEVENT_OUTOFCONTEXT));
    // A window that goes may leave no foreground window at all: no foreground event follows.
    gone_.Reset(SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE, nullptr, Event, 0, 0, WINEVENT_OUTOFCONTEXT));
    timer_ = SetTimer(nullptr, 0, CheckMilliseconds, Tick);
    watches.push_back(this);
    // The foreground hook or the timer is enough; with the timer alone, changes are noticed up to
    // about a second late.
    return foreground_ || timer_ != 0;
}

void FullScreenWatch::Stop() {
    foreground_.Reset();
    moved_.Reset();
    gone_.Reset();
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    fullScreen_ = false;
}

void FullScreenWatch::Check() {
    const bool now = CoversMonitorOf(GetForegroundWindow(), strip_);
    if (now == fullScreen_) return;
    // Stored before the callback, so that a Check made from within it does not report the same
    // change again.
    fullScreen_ = now;
    if (changed_) changed_(now);
}

void CALLBACK FullScreenWatch::Event(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    // Of the moves and windows going, only whole windows count (not carets or the pointer).
    if (event != EVENT_SYSTEM_FOREGROUND && (object != OBJID_WINDOW || window == nullptr)) return;
    CheckAll();
}

void CALLBACK FullScreenWatch::Tick(HWND, UINT, UINT_PTR, DWORD) { CheckAll(); }

void FullScreenWatch::CheckAll() {
    // A copy: a watch may stop while the strip hides or shows.
    const std::vector<FullScreenWatch*> current = watches;
    for (FullScreenWatch* watch : current)
        if (std::find(watches.begin(), watches.end(), watch) != watches.end()) watch->Check();
}
