#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>
#include <wininet.h>

struct InternetHandleTraits {
    using Handle = HINTERNET;
    static bool Valid(HINTERNET handle) { return handle != nullptr; }
    static void Close(HINTERNET handle) { InternetCloseHandle(handle); }
};

// Owns a WinINet handle (root, connection or URL). Users link wininet.
using InternetHandle = OwnedHandle<InternetHandleTraits>;
