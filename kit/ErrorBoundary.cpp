#include "kit/ErrorBoundary.h"
#include "kit/ComPtr.h"
#include <oleauto.h>
#include <cwchar>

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
    if (GetErrorInfo(0, info.Put()) == S_OK && info) {
        info->GetSource(&exception->bstrSource);
        info->GetDescription(&exception->bstrDescription);
        info->GetHelpFile(&exception->bstrHelpFile);
        info->GetHelpContext(&exception->dwHelpContext);
    }
}
