/*
 * Answers a control's questions about its surroundings with fixed values, the user's locale apart.
 * A caller turns a name into a DISPID with GetIDsOfNames and reads it with Invoke, which takes the
 * answer from the static Value. No state is kept between calls, so they may come in any order.
 */
#include "tools/tavrino-host/AmbientProperties.h"
#include "kit/ErrorBoundary.h"
#include <olectl.h>
#include <cwchar>

namespace {

struct Ambient {
    const wchar_t* Name;
    DISPID Id;
};

// Serves the lookup by name alone; the values come from the switch in Value. A property added here
// needs a case there too, or its name resolves and Invoke still answers DISP_E_MEMBERNOTFOUND.
constexpr Ambient Ambients[] = {
    {L"BackColor", DISPID_AMBIENT_BACKCOLOR},
    {L"DisplayName", DISPID_AMBIENT_DISPLAYNAME},
    {L"ForeColor", DISPID_AMBIENT_FORECOLOR},
    {L"LocaleID", DISPID_AMBIENT_LOCALEID},
    {L"MessageReflect", DISPID_AMBIENT_MESSAGEREFLECT},
    {L"UserMode", DISPID_AMBIENT_USERMODE},
    {L"UIDead", DISPID_AMBIENT_UIDEAD},
    {L"ShowGrabHandles", DISPID_AMBIENT_SHOWGRABHANDLES},
    {L"ShowHatching", DISPID_AMBIENT_SHOWHATCHING},
    {L"DisplayAsDefault", DISPID_AMBIENT_DISPLAYASDEFAULT},
    {L"SupportsMnemonics", DISPID_AMBIENT_SUPPORTSMNEMONICS},
    {L"AutoClip", DISPID_AMBIENT_AUTOCLIP},
    {L"Appearance", DISPID_AMBIENT_APPEARANCE},
};

// VARIANT_TRUE is -1, not 1, so a C++ bool must not be stored directly.
void Boolean(VARIANT& value, bool on) {
    value.vt = VT_BOOL;
    value.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

// Whatever the variant held before is overwritten without being cleared. After true the caller
// owns the content and must clear it or pass it on, as the display name is an allocated string.
bool AmbientProperties::Value(DISPID member, VARIANT& value) {
    VariantInit(&value);
    switch (member) {
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_AUTOCLIP:
        Boolean(value, true);
        return true;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
    case DISPID_AMBIENT_MESSAGEREFLECT:
        Boolean(value, false);
        return true;
    case DISPID_AMBIENT_BACKCOLOR:
        value.vt = VT_I4;
        // The high bit marks an OLE_COLOR as a system colour index: COLOR_BTNFACE is 15, which
        // gives 0x8000000F. The control can then follow the user's colours instead of a fixed RGB
        // value.
        value.lVal = static_cast<LONG>(0x80000000 | COLOR_BTNFACE);
        return true;
    case DISPID_AMBIENT_FORECOLOR:
        value.vt = VT_I4;
        value.lVal = static_cast<LONG>(0x80000000 | COLOR_BTNTEXT);
        return true;
    case DISPID_AMBIENT_LOCALEID:
        value.vt = VT_I4;
        value.lVal = static_cast<LONG>(GetUserDefaultLCID());
        return true;
    case DISPID_AMBIENT_APPEARANCE:
        value.vt = VT_I2;
        value.iVal = 0;  // flat
        return true;
    case DISPID_AMBIENT_DISPLAYNAME:
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(L"Tavrino");
        return value.bstrVal != nullptr;
    default:
        return false;
    }
}

// A count of zero tells callers that there is no type information, which agrees with the E_NOTIMPL
// of GetTypeInfo.
STDMETHODIMP AmbientProperties::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP AmbientProperties::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
}

// Names compare without regard to case. One unknown name does not stop the loop, so each id is
// filled in: "usermode" followed by "x" gives the UserMode id, then DISPID_UNKNOWN, and
// DISP_E_UNKNOWNNAME as the result.
STDMETHODIMP AmbientProperties::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (names == nullptr || ids == nullptr) return E_POINTER;
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        if (names[i] == nullptr) {
            result = DISP_E_UNKNOWNNAME;
            continue;
        }
        for (const Ambient& ambient : Ambients)
            if (_wcsicmp(ambient.Name, names[i]) == 0) ids[i] = ambient.Id;
        // Only the first name is a member; the others would name its arguments.
        if (ids[i] == DISPID_UNKNOWN || i > 0) {
            ids[i] = DISPID_UNKNOWN;
            result = DISP_E_UNKNOWNNAME;
        }
    }
    return result;
}

STDMETHODIMP AmbientProperties::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                       VARIANT* result, EXCEPINFO*, UINT*) {
    return ComBoundary([&]() -> HRESULT {
        // Tests the bit rather than the whole value, since callers may combine DISPATCH_METHOD
        // with DISPATCH_PROPERTYGET.
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        if (parameters != nullptr && parameters->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        // A plain VARIANT frees nothing by itself. Its string passes to the caller with the
        // structure copy into *result, and has to be cleared by hand when the caller wants no
        // result.
        VARIANT value;
        if (!Value(member, value)) return DISP_E_MEMBERNOTFOUND;
        if (result == nullptr) {
            VariantClear(&value);
            return S_OK;
        }
        *result = value;
        return S_OK;
    });
}
