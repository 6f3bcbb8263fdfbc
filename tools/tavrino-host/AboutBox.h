#pragma once
#include <olectl.h>
#include <string>
#include <string_view>

// The gadget's about box: its picture beside its lines of text, and OK.
class AboutBox {
public:
    // Shows the box modally over the owner; returns when it is closed.
    static void Show(HWND owner, IPicture* picture, std::wstring_view text);

    // The box's caption, by which it can be found.
    static constexpr wchar_t Caption[] = L"About Tavrino";

    // Line feeds as a static control breaks lines: carriage return and line feed.
    static std::wstring DisplayText(std::wstring_view text);
};
