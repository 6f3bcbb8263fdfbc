#pragma once
#include <windows.h>

// Dots per inch of what is drawn on, and pixel lengths scaled to them:
// lengths are given for 96 DPI (100 %). The per-monitor calls are looked up
// at run time, so that older systems fall back to the system's DPI.
namespace DisplayDpi {

inline constexpr int Base = 96;

// A length given at 96 DPI, at this DPI (rounded; at least 1 for a length of at least 1).
int Scale(int pixels, int dpi);
// The DPI of a window: of its monitor for a per-monitor aware process, else the system's.
int OfWindow(HWND window);
// The DPI of a drawing target: its window's for a window's context, else the
// context's own (a memory context, a printer, a metafile's reference device).
int OfTarget(HDC dc);
// The process follows the DPI of each monitor (and its changes) itself;
// false where the system cannot tell it so.
bool BecomePerMonitorAware();

}  // namespace DisplayDpi
