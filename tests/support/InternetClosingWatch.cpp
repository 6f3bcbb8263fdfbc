/*
 * Makes itself the context and status callback of a WinINet handle, then counts its closing
 * notices and signals an event that a test can wait for.
 */
#include "tests/support/InternetClosingWatch.h"

// The event is manual-reset, so it stays signalled and later waits succeed at once.
InternetClosingWatch::InternetClosingWatch() : closed_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

InternetClosingWatch::~InternetClosingWatch() { CloseHandle(closed_); }

bool InternetClosingWatch::Attach(HINTERNET handle) {
    // WinINet calls back only for handles with a context value other than 0.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
    if (!InternetSetOptionW(handle, INTERNET_OPTION_CONTEXT_VALUE, &context, sizeof context)) return false;
    if (InternetSetStatusCallbackW(handle, Callback) == INTERNET_INVALID_STATUS_CALLBACK) return false;
    watched_ = handle;
    return true;
}

bool InternetClosingWatch::WaitClosed(DWORD milliseconds) const {
    return WaitForSingleObject(closed_, milliseconds) == WAIT_OBJECT_0;
}

void CALLBACK InternetClosingWatch::Callback(HINTERNET handle, DWORD_PTR context, DWORD status, void*, DWORD) {
    auto* watch = reinterpret_cast<InternetClosingWatch*>(context);
    // Handles opened from the watched one inherit its callback, so their closings are filtered
    // out.
    if (status != INTERNET_STATUS_HANDLE_CLOSING || !watch || handle != watch->watched_.load()) return;
    // Counted before signalling, so a woken waiter sees the new count.
    ++watch->closings_;
    SetEvent(watch->closed_);
}
