/*
 * Turns a VARIANT into UTF-16 text: strings are copied as they stand, scalars converted
 * independently of locale, anything else gives empty text.
 */
#include "feeds/reading/NodeValueText.h"
#include "kit/Variant.h"

namespace {

// Types carrying VT_ARRAY or VT_BYREF match no case, so they are refused.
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

// The BSTR's stored length keeps embedded nulls.
std::u16string FromBstr(BSTR text) {
    if (!text) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

}  // namespace

std::u16string NodeValueText(const VARIANT& value) {
    if (value.vt == VT_BSTR) return FromBstr(value.bstrVal);
    if (!IsScalar(value.vt)) return {};
    Variant converted;
    // The invariant locale keeps 1.5 as "1.5" under any user settings; VARIANT_ALPHABOOL makes
    // VARIANT_TRUE "True", not "-1".
    if (FAILED(VariantChangeTypeEx(converted.Put(), const_cast<VARIANT*>(&value), LOCALE_INVARIANT,
                                   VARIANT_ALPHABOOL, VT_BSTR)) ||
        converted.Get().vt != VT_BSTR)
        return {};
    return FromBstr(converted.Get().bstrVal);
}
