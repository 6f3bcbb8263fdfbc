#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// A device context of our own making (CreateCompatibleDC), which DeleteDC ends.
struct MemoryDcTraits {
    using Handle = HDC;
    static HDC Invalid() { return nullptr; }
    static bool Valid(HDC dc) { return dc != nullptr; }
    static void Close(HDC dc) { DeleteDC(dc); }
};

using MemoryDcHandle = OwnedHandle<MemoryDcTraits>;
