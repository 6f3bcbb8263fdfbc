#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// A block of global memory (GlobalAlloc), which GlobalFree frees; the form in
// which storage mediums carry their data.
struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static HGLOBAL Invalid() { return nullptr; }
    static bool Valid(HGLOBAL memory) { return memory != nullptr; }
    static void Close(HGLOBAL memory) { GlobalFree(memory); }
};

using GlobalMemoryHandle = OwnedHandle<GlobalMemoryTraits>;
