#pragma once
#include <windows.h>

// How many kernel handles, threads and GDI objects the process holds now.
DWORD ProcessHandleCount();
DWORD ProcessThreadCount();
DWORD ProcessGdiObjectCount();
// How many windows of this process exist now: top-level ones with all their
// descendants, and message-only ones.
DWORD ProcessWindowCount();
