#pragma once
#include "platform/OwnedHandle.h"
#include <objbase.h>

// Memory that a COM call handed over (a caption, a list of page identifiers),
// which CoTaskMemFree frees.
template <class T>
struct TaskMemoryTraits {
    using Handle = T*;
    static T* Invalid() { return nullptr; }
    static bool Valid(T* memory) { return memory != nullptr; }
    static void Close(T* memory) { CoTaskMemFree(memory); }
};

template <class T>
using TaskMemory = OwnedHandle<TaskMemoryTraits<T>>;
