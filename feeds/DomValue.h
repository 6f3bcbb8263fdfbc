#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>

// Owns one VARIANT filled by the XML document (a node's typed value).
class DomValue {
public:
    DomValue() { VariantInit(&value_); }
    ~DomValue() { VariantClear(&value_); }
    DomValue(const DomValue&) = delete;
    DomValue& operator=(const DomValue&) = delete;

    // Clears what is held, then exposes the VARIANT as an out parameter.
    VARIANT* Put() {
        VariantClear(&value_);
        return &value_;
    }
    const VARIANT& Get() const { return value_; }

    // The value as text. A feed chooses the type through data-type attributes,
    // so a string is read only when the VARIANT holds one; a scalar (number,
    // date, boolean) is written out in the invariant locale; anything else
    // (byte arrays, objects) counts as empty.
    std::u16string Text() const;

private:
    VARIANT value_;
};
