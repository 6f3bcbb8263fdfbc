#pragma once
#include <windows.h>
#include <wininet.h>
#include <utility>

// Owns a WinINet handle (root, connection or URL); closes it exactly once.
// Users link wininet.
class InternetHandle {
public:
    InternetHandle() = default;
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    ~InternetHandle() { Reset(); }
    InternetHandle(InternetHandle&& other) noexcept : handle_(other.Release()) {}
    InternetHandle& operator=(InternetHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;

    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    HINTERNET Release() { return std::exchange(handle_, nullptr); }
    void Reset(HINTERNET handle = nullptr) {
        if (HINTERNET old = std::exchange(handle_, handle)) InternetCloseHandle(old);
    }

private:
    HINTERNET handle_ = nullptr;
};
