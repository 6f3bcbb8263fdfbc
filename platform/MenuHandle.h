#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

// A menu of our own making (CreateMenu, CreatePopupMenu), which DestroyMenu ends.
struct MenuTraits {
    using Handle = HMENU;
    static HMENU Invalid() { return nullptr; }
    static bool Valid(HMENU menu) { return menu != nullptr; }
    static void Close(HMENU menu) { DestroyMenu(menu); }
};

using MenuHandle = OwnedHandle<MenuTraits>;
