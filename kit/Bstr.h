#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string_view>
#include <utility>

// Owns one BSTR; frees it exactly once.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::wstring_view text) : text_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    Bstr(Bstr&& other) noexcept : text_(other.Detach()) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { Reset(); }

    static Bstr Attach(BSTR text) {
        Bstr result;
        result.text_ = text;
        return result;
    }
    BSTR Detach() { return std::exchange(text_, nullptr); }
    void Reset(BSTR text = nullptr) { SysFreeString(std::exchange(text_, text)); }

    BSTR Get() const { return text_; }
    // For out parameters: frees what is held, then exposes the slot.
    BSTR* Put() {
        Reset();
        return &text_;
    }
    explicit operator bool() const { return text_ != nullptr; }
    // A null BSTR reads as the empty text, as automation treats it.
    std::wstring_view View() const { return text_ ? std::wstring_view(text_, SysStringLen(text_)) : std::wstring_view(); }

private:
    BSTR text_ = nullptr;
};
