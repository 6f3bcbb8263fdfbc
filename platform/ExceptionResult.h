#pragma once
#include <windows.h>

// What the C++ exception in flight means as an HRESULT: E_OUTOFMEMORY for
// std::bad_alloc, the carried result of a ComFailure, E_UNEXPECTED for
// anything else. Call it only inside a catch block. Every boundary of ours
// (COM methods, window procedures, thread bodies) translates through it.
HRESULT ResultOfCurrentException() noexcept;
