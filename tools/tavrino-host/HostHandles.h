#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// The host's own handle owners, one family with the system's (OwnedHandle).

struct IconTraits {
    using Handle = HICON;
    static HICON Invalid() { return nullptr; }
    static bool Valid(HICON icon) { return icon != nullptr; }
    static void Close(HICON icon) { DestroyIcon(icon); }
};
using IconHandle = OwnedHandle<IconTraits>;

template <class Object>
struct HostGdiTraits {
    using Handle = Object;
    static Object Invalid() { return nullptr; }
    static bool Valid(Object object) { return object != nullptr; }
    static void Close(Object object) { DeleteObject(object); }
};
using HostBitmap = OwnedHandle<HostGdiTraits<HBITMAP>>;
using HostBrush = OwnedHandle<HostGdiTraits<HBRUSH>>;

struct HostMemoryDcTraits {
    using Handle = HDC;
    static HDC Invalid() { return nullptr; }
    static bool Valid(HDC dc) { return dc != nullptr; }
    static void Close(HDC dc) { DeleteDC(dc); }
};
using HostMemoryDc = OwnedHandle<HostMemoryDcTraits>;

struct PopupMenuTraits {
    using Handle = HMENU;
    static HMENU Invalid() { return nullptr; }
    static bool Valid(HMENU menu) { return menu != nullptr; }
    static void Close(HMENU menu) { DestroyMenu(menu); }
};
using PopupMenu = OwnedHandle<PopupMenuTraits>;

struct LibraryTraits {
    using Handle = HMODULE;
    static HMODULE Invalid() { return nullptr; }
    static bool Valid(HMODULE module) { return module != nullptr; }
    static void Close(HMODULE module) { FreeLibrary(module); }
};
using LibraryHandle = OwnedHandle<LibraryTraits>;

// A window's device context, released to its window.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for the owner's life.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selection() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
