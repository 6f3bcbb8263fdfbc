#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// Kernel calls report "no handle" as null (CreateEventW, CreateThread) or as
// INVALID_HANDLE_VALUE (CreateFileW, snapshots); neither is a handle.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static bool Valid(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE handle) { CloseHandle(handle); }
};

// Owns a kernel object handle (thread, event, file, snapshot).
using UniqueHandle = OwnedHandle<KernelHandleTraits>;
