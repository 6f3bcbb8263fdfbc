#pragma once
// Owners of the GDI objects the options tests measure and read pixels with.
#include "platform/OwnedHandle.h"
#include <windows.h>

struct MemoryDcTraits {
    using Handle = HDC;
    static HDC Invalid() { return nullptr; }
    static bool Valid(HDC dc) { return dc != nullptr; }
    static void Close(HDC dc) { DeleteDC(dc); }
};

// A font, a bitmap or another object that DeleteObject frees.
template <class Object>
struct GdiObjectTraits {
    using Handle = Object;
    static Object Invalid() { return nullptr; }
    static bool Valid(Object object) { return object != nullptr; }
    static void Close(Object object) { DeleteObject(object); }
};

using MemoryDc = OwnedHandle<MemoryDcTraits>;
using FontOwner = OwnedHandle<GdiObjectTraits<HFONT>>;
using BitmapOwner = OwnedHandle<GdiObjectTraits<HBITMAP>>;
