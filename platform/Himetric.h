#pragma once
#include <windows.h>

// OLE's unit of length, 0.01 mm (2540 to the inch), in pixels of a device.
inline LONG HimetricToPixels(LONG himetric, int pixelsPerInch) { return MulDiv(himetric, pixelsPerInch, 2540); }
