#pragma once
#include "platform/AtomicOwnedHandle.h"
#include "platform/OwnedHandle.h"
#include <windows.h>
#include <wininet.h>

struct InternetHandleTraits {
    using Handle = HINTERNET;
    static HINTERNET Invalid() { return nullptr; }
    static bool Valid(HINTERNET handle) { return handle != nullptr; }
    static void Close(HINTERNET handle) { InternetCloseHandle(handle); }
};

// Owns a WinINet handle (root, connection or URL). Users link wininet.
using InternetHandle = OwnedHandle<InternetHandleTraits>;
// The slot for a transfer that another thread may abort by closing it.
using InternetHandleSlot = AtomicOwnedHandle<InternetHandleTraits>;
