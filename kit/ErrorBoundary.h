#pragma once
#include "platform/ExceptionResult.h"
#include <windows.h>

// The kit's error boundary: where a C++ exception thrown inside our code
// ends. Every COM method, window procedure and thread body of ours runs its
// body through one of these, so that nothing is ever thrown into a caller
// that knows only HRESULTs and return values.

// Runs a body that returns a value; an exception gives fallback(result),
// with result the HRESULT the exception stands for.
template <class Body, class Fallback>
auto Guarded(Body&& body, Fallback&& fallback) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return fallback(ResultOfCurrentException());
    }
}

// A COM method's body: an exception becomes the method's HRESULT.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
    return Guarded(body, [](HRESULT result) { return result; });
}

// Where a failure of an interface that supports error information comes
// from: the interface and the programmatic identifier a script host names.
struct ErrorSource {
    const IID& Interface;
    const wchar_t* ProgId;
};

// Sets the thread's error information for a failed call: the interface, the
// source and the system's description of the result, which automation hands
// to a script host as the exception of a late-bound call.
void ReportComError(const ErrorSource& source, HRESULT result) noexcept;

// Fills a late-bound caller's exception from the thread's error information
// (taking it), or from the result alone when there is none.
void ExceptionFromErrorInfo(HRESULT result, EXCEPINFO* exception) noexcept;

// A COM method of an interface that supports error information: an
// exception, or any failure the body returns, also sets that information.
template <class Body>
HRESULT ComBoundary(const ErrorSource& source, Body&& body) noexcept {
    const HRESULT result = ComBoundary(body);
    if (FAILED(result)) ReportComError(source, result);
    return result;
}

// A window procedure's body: an exception leaves the message to the default
// procedure, which keeps the window consistent (a paint is validated, a
// close still closes).
template <class Body>
LRESULT WindowBoundary(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Body&& body) noexcept {
    return Guarded(body, [&](HRESULT) { return DefWindowProcW(window, message, wParam, lParam); });
}
