/*
 * Turns the held VARIANT into text without changing it: a string is copied directly, while a
 * scalar is converted into a temporary VARIANT first.
 */
#include "feeds/DomValue.h"

namespace {

bool IsScalar(VARTYPE type) {
    switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8: case VT_CY: case VT_DATE: case VT_BOOL: case VT_DECIMAL:
        return true;
    default:
        return false;
    }
}

std::u16string FromBstr(BSTR text) {
    if (!text) return {};
    // The length comes from the BSTR itself, so null characters inside the text are kept.
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

}  // namespace

std::u16string DomValue::Text() const {
    if (value_.vt == VT_BSTR) return FromBstr(value_.bstrVal);
    if (!IsScalar(value_.vt)) return {};
    VARIANT converted;
    VariantInit(&converted);
    std::u16string text;
    // VARIANT_ALPHABOOL makes a boolean a word instead of a number. A failed conversion leaves the
    // text empty.
    if (SUCCEEDED(VariantChangeTypeEx(&converted, const_cast<VARIANT*>(&value_), LOCALE_INVARIANT,
                                      VARIANT_ALPHABOOL, VT_BSTR)) &&
        converted.vt == VT_BSTR)
        text = FromBstr(converted.bstrVal);
    VariantClear(&converted);
    return text;
}
