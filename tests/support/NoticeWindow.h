#pragma once
#include <windows.h>
#include <functional>
#include <map>

// A real message-only window for tests: counts the messages posted to it and
// pumps the calling thread's queue until a condition holds.
class NoticeWindow {
public:
    NoticeWindow();
    ~NoticeWindow();
    NoticeWindow(const NoticeWindow&) = delete;
    NoticeWindow& operator=(const NoticeWindow&) = delete;

    HWND Handle() const { return window_; }
    int Count(UINT message) const;
    // Called for every message the window receives, after counting.
    std::function<void(UINT)> OnMessage;

    // Pumps until the condition holds or the time is up; returns the condition.
    bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds);
    // Pumps for the given time.
    void PumpFor(DWORD milliseconds);
    // Handles what is queued now, without waiting for more.
    void PumpPending();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
    std::map<UINT, int> counts_;
};
