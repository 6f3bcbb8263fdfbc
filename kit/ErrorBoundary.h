#pragma once
#include "platform/ExceptionResult.h"
#include <windows.h>
#include <source_location>

// The kit's error boundary: where a C++ exception thrown inside our code
// ends. Every COM method, window procedure and thread body of ours runs its
// body through one of these, so that nothing is ever thrown into a caller
// that knows only HRESULTs and return values. What was caught, and where,
// goes to the debug output before the boundary answers; where is the
// function that holds the boundary (the COM method) unless told otherwise.

// Names the function that holds a boundary for the debug output
// (Class::Method, without its result type and parameters).
void TraceFunctionException(const std::source_location& where, HRESULT result) noexcept;

// Runs a body that returns a value; an exception gives fallback(result),
// with result the HRESULT the exception stands for.
template <class Body, class Fallback>
auto Guarded(Body&& body, Fallback&& fallback, const std::source_location& where = std::source_location::current()) noexcept
    -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        const HRESULT result = ResultOfCurrentException();
        TraceFunctionException(where, result);
        return fallback(result);
    }
}

// A COM method's body: an exception becomes the method's HRESULT.
template <class Body>
HRESULT ComBoundary(Body&& body, const std::source_location& where = std::source_location::current()) noexcept {
    return Guarded(body, [](HRESULT result) { return result; }, where);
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
HRESULT ComBoundary(const ErrorSource& source, Body&& body,
                    const std::source_location& where = std::source_location::current()) noexcept {
    const HRESULT result = ComBoundary(body, where);
    if (FAILED(result)) ReportComError(source, result);
    return result;
}

// Names a window message for the debug output: its number and the window's class.
void TraceWindowException(HWND window, UINT message, HRESULT result) noexcept;

// A window procedure's body: an exception leaves the message to the default
// procedure, which keeps the window consistent (a paint is validated, a
// close still closes).
template <class Body>
LRESULT WindowBoundary(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        TraceWindowException(window, message, ResultOfCurrentException());
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A dialog procedure's body: an exception leaves the message unhandled
// (FALSE), to the dialog manager's own handling.
template <class Body>
INT_PTR DialogBoundary(HWND window, UINT message, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        TraceWindowException(window, message, ResultOfCurrentException());
        return FALSE;
    }
}
