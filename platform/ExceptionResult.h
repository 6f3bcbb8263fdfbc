#pragma once
#include <windows.h>

// What the C++ exception in flight means as an HRESULT: E_OUTOFMEMORY for
// std::bad_alloc, the carried result of a ComFailure, E_UNEXPECTED for
// anything else. Call it only inside a catch block. Every boundary of ours
// (COM methods, window procedures, thread bodies) translates through it.
HRESULT ResultOfCurrentException() noexcept;

// Tells the debug output what the exception in flight is (its type and
// message), where it was caught, and the result it became, in one line:
//   Tavrino caught std::runtime_error "text" in WHERE; result 0x8000FFFF
// Call it only inside a catch block; it allocates nothing through new.
void TraceCurrentException(const char* where, HRESULT result) noexcept;
