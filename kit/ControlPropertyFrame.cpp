/*
 * Passes its arguments unchanged to OleCreatePropertyFrame and returns that call's result, so a
 * failure reaches the caller as it came.
 */
#include "kit/ControlPropertyFrame.h"

HRESULT OpenPropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                          ULONG pageCount, CLSID* pages, LCID locale, DWORD reserved, void* reservedPointer) {
    return OleCreatePropertyFrame(owner, x, y, caption, objectCount, objects, pageCount, pages, locale, reserved,
                                  reservedPointer);
}
