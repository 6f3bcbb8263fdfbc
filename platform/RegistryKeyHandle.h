/*
 * Ties a registry key to RegCloseKey through OwnedHandle: a key that is not null counts as held
 * and is closed when its owner lets go.
 */
#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>

struct RegistryKeyTraits {
    using Handle = HKEY;
    static HKEY Invalid() { return nullptr; }
    static bool Valid(HKEY key) { return key != nullptr; }
    static void Close(HKEY key) { RegCloseKey(key); }
};

// Owns an open registry key.
using RegistryKeyHandle = OwnedHandle<RegistryKeyTraits>;
