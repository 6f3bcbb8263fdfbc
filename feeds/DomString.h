#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string_view>
#include <utility>

// Owns one BSTR handed to the XML document.
class DomString {
public:
    explicit DomString(std::u16string_view text)
        : value_(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()))) {}
    ~DomString() { SysFreeString(value_); }
    DomString(const DomString&) = delete;
    DomString& operator=(const DomString&) = delete;

    BSTR Get() const { return value_; }
    // Null when the allocation failed.
    explicit operator bool() const { return value_ != nullptr; }

private:
    BSTR value_;
};
