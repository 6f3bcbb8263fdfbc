#pragma once
#include "platform/OwnedHandle.h"
#include <objbase.h>

struct TaskStringTraits {
    using Handle = LPOLESTR;
    static LPOLESTR Invalid() { return nullptr; }
    static bool Valid(LPOLESTR text) { return text != nullptr; }
    static void Close(LPOLESTR text) { CoTaskMemFree(text); }
};

// Owns a string in COM task memory, as an interface hands one out.
using TaskStringHandle = OwnedHandle<TaskStringTraits>;
