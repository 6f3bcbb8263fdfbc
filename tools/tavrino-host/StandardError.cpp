/*
 * Prints wide text to the process's standard error or standard output. Line and Text both pass
 * through Write, which gets its handle from Stream and then chooses the encoding by what the
 * handle turns out to be. Failures to print are dropped silently, so callers can't tell whether a
 * message arrived.
 */
#include "tools/tavrino-host/StandardError.h"
#include <windows.h>
#include <string>

namespace {

HANDLE Stream(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    // The static runs AttachConsole once per process, as a second attach would fail; its kept
    // result lets the other stream open the console too. SetStdHandle then makes later calls find
    // the handle at once, so it must stay open.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        // A windowed program started from a console has no standard streams of its own.
        static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
        if (!attached) return nullptr;
        handle = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        SetStdHandle(which, handle);
    }
    return handle;
}

void Write(DWORD which, std::wstring_view text) {
    HANDLE handle = Stream(which);
    if (handle == nullptr || text.empty()) return;
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, which takes UTF-16 directly; files and pipes get
    // UTF-8 bytes below.
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    // The first call only measures. Passing the length means the view needs no terminating null,
    // and none is counted.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return;
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void StandardError::Line(std::wstring_view message) {
    std::wstring line = L"tavrino-host: ";
    line += message;
    line += L"\n";
    Write(STD_ERROR_HANDLE, line);
}

void StandardError::Text(std::wstring_view text, bool toOutput) { Write(toOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, text); }

// The cast shows a negative result as its bit pattern: -2147467259 becomes 0x80004005.
std::wstring StandardError::Result(long result) {
    wchar_t text[16];
    wsprintfW(text, L"0x%08lX", static_cast<unsigned long>(result));
    return text;
}
