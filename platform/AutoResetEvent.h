#pragma once
#include "platform/UniqueHandle.h"

// An unnamed auto-reset event, created not signalled.
class AutoResetEvent {
public:
    AutoResetEvent() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set() { SetEvent(handle_.Get()); }
    void Reset() { ResetEvent(handle_.Get()); }
    // True when signalled, false on time-out. A time-out of 0 does not wait.
    bool Wait(DWORD milliseconds) { return WaitForSingleObject(handle_.Get(), milliseconds) == WAIT_OBJECT_0; }
    HANDLE Get() const { return handle_.Get(); }

private:
    UniqueHandle handle_;
};
