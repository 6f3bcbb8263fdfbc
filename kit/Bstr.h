#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>
#include <oleauto.h>
#include <string_view>

// A BSTR is owned like any handle: a null BSTR is no string, and the owner
// frees a string exactly once.
struct BstrTraits {
    using Handle = BSTR;
    static BSTR Invalid() { return nullptr; }
    static bool Valid(BSTR text) { return text != nullptr; }
    static void Close(BSTR text) { SysFreeString(text); }
};

// Owns one BSTR. A copy of text is made only from a string view; a BSTR that
// the caller already owns is adopted only through Attach, so that no call
// takes ownership by accident.
class Bstr : public OwnedHandle<BstrTraits> {
public:
    Bstr() = default;
    // A copy of the text; false when the allocation failed.
    explicit Bstr(std::wstring_view text)
        : OwnedHandle(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}

    static Bstr Attach(BSTR text) {
        Bstr result;
        result.Reset(text);
        return result;
    }
    BSTR Detach() { return Release(); }

    // A null BSTR reads as the empty text, as automation treats it.
    std::wstring_view View() const {
        const BSTR text = Get();
        return text ? std::wstring_view(text, SysStringLen(text)) : std::wstring_view();
    }
};
