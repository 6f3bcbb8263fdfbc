#pragma once
#include <windows.h>

// The window timer with identifier 0 on a window; WM_TIMER arrives on the window's thread.
class TickTimer {
public:
    explicit TickTimer(HWND window = nullptr) : window_(window) {}
    void Attach(HWND window) { window_ = window; }
    // Kills a running timer and sets it again with the new period.
    void Restart(UINT periodMilliseconds);
    void Kill();

private:
    HWND window_;
};
