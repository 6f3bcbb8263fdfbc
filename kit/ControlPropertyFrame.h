#pragma once
#include <olectl.h>

// The property frame that a control's properties verb opens, with the
// parameters of OleCreatePropertyFrame; modal, it returns when the frame closes.
HRESULT OpenPropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                          ULONG pageCount, CLSID* pages, LCID locale, DWORD reserved, void* reservedPointer);
