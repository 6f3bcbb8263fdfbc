#pragma once
#include "platform/Thread.h"
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// One lane's thread for its downloads, one after another, so that a lane
// does not start and end a thread for every feed. A download given up (a
// stop, a deadline) keeps its thread: that thread is let go to end by itself
// after the download, and the next download gets a new one.
class TransferThread {
public:
    TransferThread() = default;
    // Ends the thread and waits for it when it is idle; one still inside a body ends after it.
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    // Runs the body on the thread, once the body before it has returned;
    // false when no thread could be made.
    bool Run(std::function<void()> body);
    // The body running now was given up: the thread ends after it, on its own.
    void LetGo();

private:
    struct Shared {
        std::mutex lock;
        std::condition_variable wake;
        std::function<void()> body;
        bool quit = false;
        bool busy = false;  // inside a body
    };
    static void Loop(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
    Thread thread_;
};
