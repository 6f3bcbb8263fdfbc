#pragma once
#include "platform/UniqueHandle.h"
#include <functional>

// A background thread (default stack size, running at once). The thread
// holds a reference on the module whose code it runs, so that a host that
// unloads the DLL cannot pull the code away from under a thread still ending.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when the thread could not be created; the body is then not run.
    bool Start(std::function<void()> body);
    // Waits without a time limit until the thread has ended, then closes the handle.
    void Join();
    // Waits at most the given time; true when the thread has ended (or none runs).
    bool WaitFor(DWORD milliseconds) const;
    // Closes the handle without waiting: the thread runs on to its end by itself.
    void Detach() { handle_.Reset(); }
    bool Running() const { return static_cast<bool>(handle_); }

private:
    UniqueHandle handle_;
};
