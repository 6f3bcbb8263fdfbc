#pragma once
#include <windows.h>
#include <wininet.h>
#include <atomic>

// Counts how often WinINet closes one handle, as it reports the closing to a
// status callback. The watch must outlive the handle it watches.
class InternetClosingWatch {
public:
    InternetClosingWatch();
    ~InternetClosingWatch();
    InternetClosingWatch(const InternetClosingWatch&) = delete;
    InternetClosingWatch& operator=(const InternetClosingWatch&) = delete;

    // Watches the handle from now on; false when WinINet refused.
    bool Attach(HINTERNET handle);
    HINTERNET Watched() const { return watched_.load(); }
    int Closings() const { return closings_.load(); }
    // True once the handle has been closed, waiting at most the given time.
    bool WaitClosed(DWORD milliseconds) const;
    // Signalled when the handle is closed.
    HANDLE ClosedEvent() const { return closed_; }

private:
    static void CALLBACK Callback(HINTERNET handle, DWORD_PTR context, DWORD status, void* information, DWORD length);

    std::atomic<HINTERNET> watched_{nullptr};
    std::atomic<int> closings_{0};
    HANDLE closed_;
};
