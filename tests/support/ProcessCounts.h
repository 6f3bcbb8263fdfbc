#pragma once
#include <windows.h>
#include <string>

// How many kernel handles, threads and GDI objects the process holds now.
DWORD ProcessHandleCount();
DWORD ProcessThreadCount();
DWORD ProcessGdiObjectCount();
// The bytes of the process's address space that are committed now, private
// and mapped alike (a GDI bitmap's bits are either, by platform).
size_t ProcessCommittedBytes();
// How many windows of this process exist now: top-level ones with all their
// descendants, and message-only ones.
DWORD ProcessWindowCount();
// The same windows, one line each: class, thread, and whether that thread
// is the caller's; for telling what a count that grew holds.
std::string ProcessWindowList();
