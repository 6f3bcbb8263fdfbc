#pragma once
// A person at a property frame, played by a second thread: it waits for the
// frame that the test's own thread shows, then types, presses keys and
// clicks by posting the input messages those actions make, and waits for the
// frame's thread to have handled them before it looks again. The frame's
// thread must run the frame's modal loop meanwhile.
#include "platform/AutoResetEvent.h"
#include "tests/options/DialogWatcher.h"
#include "tests/support/NoticeWindow.h"
#include <windows.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

class FrameDriver {
public:
    using Script = std::function<void(FrameDriver&)>;

    // Made on the frame's thread before the frame is shown; the script runs
    // once the first dialog of that thread has become active.
    explicit FrameDriver(Script script);
    // Once the frame has returned: waits for the script to end.
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // For the script, on the driving thread.
    HWND Frame() const { return frame_; }
    // The frame's control, or the shown page's control, with this identifier.
    HWND Control(int id) const;
    void Type(HWND window, const std::wstring& text) const;
    void Key(HWND window, UINT key) const;
    void Click(HWND window) const;
    // Returns once the frame's thread has handled everything posted so far.
    bool Sync();
    // The window with the keyboard focus on the frame's thread.
    HWND Focus() const;

    // Once the frame has returned: waits for the script to end, then tells
    // whether the frame came and every wait succeeded.
    bool Succeeded();

private:
    static constexpr UINT Marker = WM_APP + 7;
    // The frame has its caption and shows a page.
    bool Ready() const;
    // What the driver saw of a frame that never became ready.
    void Describe() const;
    void Finish();

    Script script_;
    const DWORD frameThread_;
    NoticeWindow notices_;
    AutoResetEvent frameShown_;
    AutoResetEvent marker_;
    AutoResetEvent frameGone_;
    std::atomic<HWND> frame_{nullptr};
    std::atomic<bool> succeeded_{true};
    DialogWatcher watcher_;
    std::thread thread_;
};
