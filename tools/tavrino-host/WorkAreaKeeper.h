#pragma once
#include <windows.h>

// Keeps every window that a strip's host or its control opens (the options
// frame and its message boxes, the feed status, About, the file dialogs)
// wholly inside the work area of the monitor the strip is on: each window
// whose root owner is the strip is moved there, if it must be, as it is
// activated. Whoever opened it placed it; only what would lie off the work
// area moves. One hook serves every keeper of the thread.
class WorkAreaKeeper {
public:
    WorkAreaKeeper() = default;
    ~WorkAreaKeeper();
    WorkAreaKeeper(const WorkAreaKeeper&) = delete;
    WorkAreaKeeper& operator=(const WorkAreaKeeper&) = delete;

    // Begins keeping the windows of this strip; false when the hook could not be set.
    bool Keep(HWND strip);

    // Moves the window into the work area of the strip's monitor, if it lies outside.
    static void KeepInside(HWND window, HWND strip);

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    void Leave();
};
