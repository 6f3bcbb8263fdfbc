#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

struct KernelHandleTraits {
    using Handle = HANDLE;
    static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};

// Owns a kernel object handle (thread, event).
using UniqueHandle = OwnedHandle<KernelHandleTraits>;
