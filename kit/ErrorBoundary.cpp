/*
 * Turns caught exceptions and failed results into trace texts and automation error information.
 * The two Trace functions describe the place and hand it to TraceCurrentException, so they belong
 * inside a catch block. ReportComError leaves an error object on the calling thread, and
 * ExceptionFromErrorInfo later takes it from the same thread.
 */
#include "kit/ErrorBoundary.h"
#include "kit/ComPtr.h"
#include <oleauto.h>
#include <cstdio>
#include <cstring>
#include <cwchar>

void TraceFunctionException(const std::source_location& where, HRESULT result) noexcept {
    // "virtual HRESULT Class::Method(Parameters) [with ...]" becomes "Class::Method".
    const char* name = where.function_name();
    const char* end = std::strchr(name, '(');
    if (end == nullptr) end = name + std::strlen(name);
    const char* start = name;
    // The last space before the parenthesis starts the name: "long A::B(int)" gives "A::B".
    for (const char* c = name; c < end; ++c) {
        if (*c == ' ') start = c + 1;
    }
    char text[160];
    // The precision ends the copy at the parenthesis, as the name has no terminator there.
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(end - start), start);
    TraceCurrentException(text, result);
}

void TraceWindowException(HWND window, UINT message, HRESULT result) noexcept {
    char className[64] = "";
    if (window == nullptr || GetClassNameA(window, className, sizeof className) == 0) std::snprintf(className, sizeof className, "?");
    char where[128];
    std::snprintf(where, sizeof where, "message 0x%04X of a window of class %s", message, className);
    TraceCurrentException(where, result);
}

void ReportComError(const ErrorSource& source, HRESULT result) noexcept {
    ComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(create.Put()))) return;
    wchar_t text[256] = L"";
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(result), 0, text, ARRAYSIZE(text), nullptr);
    // The system's texts end in a line break, which a script host would show.
    DWORD end = length;
    while (end > 0 && (text[end - 1] == L'\r' || text[end - 1] == L'\n' || text[end - 1] == L' ')) --end;
    text[end] = L'\0';
    // Reached when the system has no text for the result, or only blanks: 0x80004005 then reads
    // "Error 0x80004005".
    if (end == 0) swprintf(text, ARRAYSIZE(text), L"Error 0x%08lX", static_cast<unsigned long>(result));
    create->SetGUID(source.Interface);
    create->SetSource(const_cast<LPOLESTR>(source.ProgId));
    create->SetDescription(text);
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.As(IID_IErrorInfo, info))) SetErrorInfo(0, info.Get());
}

void ExceptionFromErrorInfo(HRESULT result, EXCEPINFO* exception) noexcept {
    *exception = EXCEPINFO{};
    exception->scode = result;
    ComPtr<IErrorInfo> info;
    // GetErrorInfo answers S_FALSE, a success code, when the thread has no error object, hence the
    // comparison with S_OK. The strings filled in below become the caller's to free.
    if (GetErrorInfo(0, info.Put()) == S_OK && info) {
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
    }
}
