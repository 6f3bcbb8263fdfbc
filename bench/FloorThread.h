#pragma once
#include "bench/FloorScroller.h"
#include "platform/UniqueHandle.h"
#include <atomic>
#include <thread>
#include <windows.h>

// A floor scroller running on a thread of its own, its window and timer
// there, so that it scrolls beside the control over the same stretch of
// time: whatever else the machine does meanwhile weighs on both alike.
class FloorThread {
public:
    // The thread's processor time (its ThreadClock's units) and the frames drawn, as of a reading.
    struct Reading {
        double cpu = 0;
        int frames = 0;
    };

    FloorThread(int width, int height, FloorScroller::Path path, HBITMAP stripBitmap, HFONT font, int step);
    ~FloorThread();
    FloorThread(const FloorThread&) = delete;
    FloorThread& operator=(const FloorThread&) = delete;

    bool Ready() const { return ready_; }
    // The thread reads its clock between two ticks; returns what it read.
    Reading Read();

private:
    void Run(int width, int height, FloorScroller::Path path, HBITMAP stripBitmap, HFONT font, int step);

    UniqueHandle started_, read_;
    DWORD threadId_ = 0;
    bool ready_ = false;
    std::atomic<bool> readAsked_{false}, quit_{false};
    Reading reading_;
    std::thread thread_;
};
