#pragma once
#include <windows.h>

// The page's labels at the screen's DPI and in the page's font: the
// template's places are in dialog units, which follow the font's average
// letter, not each text; a label whose text is wider than its place grows
// into the free space beside it (a right-aligned one to the left, others to
// the right), up to its neighbour on that side or the page's margin.
class PageLabels {
public:
    // Widens every label of the dialog that needs it.
    static void Fit(HWND dialog);
    // The width of the label's text as the label draws it, in pixels.
    static int TextWidth(HWND label);
    // Whether the child is a text label (a static control showing text).
    static bool IsLabel(HWND child);
};
