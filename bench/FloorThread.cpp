/*
 * Builds, runs and destroys the scroller on one thread, while the owner reaches it through flags
 * and a posted message that wakes its loop. The constructor waits for started_, so the plain
 * members threadId_ and ready_ are set before the owner can read them.
 */
#include "bench/FloorThread.h"
#include "bench/ThreadClock.h"
#include "bench/HostLoop.h"

FloorThread::FloorThread(int width, int height, FloorScroller::Path path, HBITMAP stripBitmap, HFONT font, int step)
    : started_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), read_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    thread_ = std::thread([=, this] { Run(width, height, path, stripBitmap, font, step); });
    WaitForSingleObject(started_.Get(), INFINITE);
}

FloorThread::~FloorThread() {
    quit_ = true;
    if (threadId_ != 0) PostThreadMessageW(threadId_, WM_NULL, 0, 0);
    thread_.join();
}

FloorThread::Reading FloorThread::Read() {
    if (!ready_) return {};
    // The flag is raised before the post, so the woken loop sees it. One caller at a time: the
    // flag, the event and reading_ serve a single request.
    readAsked_ = true;
    PostThreadMessageW(threadId_, WM_NULL, 0, 0);
    WaitForSingleObject(read_.Get(), INFINITE);
    return reading_;
}

void FloorThread::Run(int width, int height, FloorScroller::Path path, HBITMAP stripBitmap, HFONT font, int step) {
    MSG message;
    // The thread's queue exists before anything is posted to it.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    const ThreadClock clock;
    FloorScroller scroller(width, height, path, stripBitmap, font, step);
    threadId_ = GetCurrentThreadId();
    ready_ = scroller.Ready();
    if (ready_) scroller.Start();
    SetEvent(started_.Get());
    if (!ready_) return;
    RunHostLoop([&] {
        // The exchange answers a request once, and reading_ is complete before the event releases
        // the waiting caller.
        if (readAsked_.exchange(false)) {
            reading_ = {clock.Read(), scroller.Frames()};
            SetEvent(read_.Get());
        }
        return quit_.load();
    });
    scroller.Stop();
}
