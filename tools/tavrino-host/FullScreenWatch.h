#pragma once
#include "tools/tavrino-host/HostHandles.h"
#include <windows.h>
#include <functional>

// Tells a strip when a full-screen application (a video, a game, a slide
// show) comes forward on its monitor, and when it is gone again: whenever
// the foreground changes or the foreground window moves or goes, and once a
// second besides (a system may not tell of every change), the foreground
// window is looked at. The shell's own desktop windows are no application.
class FullScreenWatch {
public:
    FullScreenWatch() = default;
    ~FullScreenWatch();
    FullScreenWatch(const FullScreenWatch&) = delete;
    FullScreenWatch& operator=(const FullScreenWatch&) = delete;

    // Watches for the strip, calling changed with true as a full-screen
    // window comes forward on its monitor and with false when none is.
    bool Watch(HWND strip, std::function<void(bool fullScreen)> changed);
    void Stop();
    bool FullScreen() const { return fullScreen_; }
    // Looks again now (after the strip itself moved).
    void Check();

    // Whether the window covers the whole of the strip's monitor as an application.
    static bool CoversMonitorOf(HWND window, HWND strip);

private:
    static void CALLBACK Event(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                               DWORD time);
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static void CheckAll();

    HWND strip_ = nullptr;
    std::function<void(bool)> changed_;
    WinEventHookHandle foreground_;
    WinEventHookHandle moved_;
    WinEventHookHandle gone_;
    UINT_PTR timer_ = 0;
    bool fullScreen_ = false;
};
