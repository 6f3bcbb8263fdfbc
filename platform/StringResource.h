#pragma once
#include <windows.h>
#include <string_view>

// A string resource of a module as the module holds it (read-only, not
// terminated), or empty when there is none: LoadStringW without a buffer.
inline std::wstring_view StringResource(HINSTANCE module, UINT id) {
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text != nullptr ? std::wstring_view(text, static_cast<size_t>(length)) : std::wstring_view();
}
