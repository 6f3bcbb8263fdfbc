#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <vector>

// Captures what the process sends to a debugger (OutputDebugStringA/W raise
// DBG_PRINTEXCEPTION_C, which a vectored handler can take and continue).
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Lines();
    // True when exactly one line came, and it begins with start (a line
    // whose end holds the platform's error number, say).
    bool OneLineStartingWith(const std::string& start);
    void Clear();

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* pointers);
    void* handler_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
