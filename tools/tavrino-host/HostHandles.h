/*
 * Describes to OwnedHandle how icons, modules and two kinds of hook are owned. Each traits struct
 * names the handle type, the empty value, the test for a held handle and the call that gives it
 * back, and an alias turns it into an owner type. In all of them null means nothing is held.
 */
#pragma once
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "platform/MenuHandle.h"
#include "platform/OwnedHandle.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include <windows.h>

// The host's handle owners beyond the system's own family (the same OwnedHandle).

struct IconTraits {
    using Handle = HICON;
    static HICON Invalid() { return nullptr; }
    static bool Valid(HICON icon) { return icon != nullptr; }
    // Only for icons the host created or copied; shared icons, such as those from LoadIcon, must
    // not be destroyed.
    static void Close(HICON icon) { DestroyIcon(icon); }
};
using IconHandle = OwnedHandle<IconTraits>;

struct LibraryTraits {
    using Handle = HMODULE;
    static HMODULE Invalid() { return nullptr; }
    static bool Valid(HMODULE module) { return module != nullptr; }
    static void Close(HMODULE module) { FreeLibrary(module); }
};
using LibraryHandle = OwnedHandle<LibraryTraits>;

// A hook on the thread's windows (SetWindowsHookEx).
struct WindowsHookTraits {
    using Handle = HHOOK;
    static HHOOK Invalid() { return nullptr; }
    static bool Valid(HHOOK hook) { return hook != nullptr; }
    static void Close(HHOOK hook) { UnhookWindowsHookEx(hook); }
};
using WindowsHookHandle = OwnedHandle<WindowsHookTraits>;

// A listener for the system's accessibility events (SetWinEventHook).
struct WinEventHookTraits {
    using Handle = HWINEVENTHOOK;
    static HWINEVENTHOOK Invalid() { return nullptr; }
    static bool Valid(HWINEVENTHOOK hook) { return hook != nullptr; }
    // Must run on the thread that set the hook, or UnhookWinEvent fails.
    static void Close(HWINEVENTHOOK hook) { UnhookWinEvent(hook); }
};
using WinEventHookHandle = OwnedHandle<WinEventHookTraits>;
