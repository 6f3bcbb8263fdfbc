#pragma once
#include <windows.h>
#include <oleauto.h>

// Owns one VARIANT and what it holds (a BSTR, an array, an interface).
class Variant {
public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    const VARIANT& Get() const { return value_; }
    // For out parameters and for filling in: clears what is held first.
    VARIANT* Put() {
        VariantClear(&value_);
        return &value_;
    }

    // Hands what is held to the caller, who clears it.
    VARIANT Detach() {
        VARIANT value = value_;
        VariantInit(&value_);
        return value;
    }

private:
    VARIANT value_;
};
