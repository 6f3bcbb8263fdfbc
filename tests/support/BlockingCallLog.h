#pragma once
#include <windows.h>
#include <chrono>
#include <condition_variable>
#include <mutex>

// What a stand-in saw of the blocking calls it was asked to run: how many
// began, and whether one is in progress; a test can wait for the moment it is
// inside one.
class BlockingCallLog {
public:
    void Entered() {
        std::lock_guard<std::mutex> guard(mutex_);
        ++entered_;
        inside_ = true;
        changed_.notify_all();
    }
    void Left() {
        std::lock_guard<std::mutex> guard(mutex_);
        inside_ = false;
    }
    // Waits until the given number of blocking calls has begun and one of them
    // is still in progress; false when the time ran out first.
    bool WaitInside(int count, DWORD milliseconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                 [&] { return entered_ >= count && inside_; });
    }
    int Count() {
        std::lock_guard<std::mutex> guard(mutex_);
        return entered_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool inside_ = false;
};
