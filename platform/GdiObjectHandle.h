#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// A GDI object (bitmap, font, brush, region) that DeleteObject frees. It must
// not be selected into a device context when its owner lets go of it.
template <class Object>
struct GdiObjectTraits {
    using Handle = Object;
    static Object Invalid() { return nullptr; }
    static bool Valid(Object object) { return object != nullptr; }
    static void Close(Object object) { DeleteObject(object); }
};

using BitmapHandle = OwnedHandle<GdiObjectTraits<HBITMAP>>;
using FontHandle = OwnedHandle<GdiObjectTraits<HFONT>>;
using RegionHandle = OwnedHandle<GdiObjectTraits<HRGN>>;
using BrushHandle = OwnedHandle<GdiObjectTraits<HBRUSH>>;
