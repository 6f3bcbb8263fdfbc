/*
 * Turns a remembered placement into a rectangle and a dropped rectangle back into a placement.
 * PlaceStrip() goes the first way, with FitWidth() settling the width; SnapWhileMoving() and
 * PlacementOf() share the same edge tests, so a strip that jumped to an edge during the drag is
 * also remembered as docked there.
 */
#include "tools/tavrino-host/StripPlacement.h"
#include <algorithm>

namespace {

// std::clamp is undefined when the bounds are crossed, which happens when a window is larger than
// its area; the lowest value, the left or top edge, wins then.
int Clamp(int value, int lowest, int highest) { return highest < lowest ? lowest : std::clamp(value, lowest, highest); }

// The difference is signed: 12 pixels below the edge is near, 13 is not, and a strip pushed above
// the edge is near however far it went.
bool NearTop(const StripRect& window, const StripRect& workArea) {
    return window.Top - workArea.Top <= DockDistance;
}
bool NearBottom(const StripRect& window, const StripRect& workArea) {
    return workArea.Bottom - window.Bottom <= DockDistance;
}

}  // namespace

int FitWidth(int width, int workWidth, const StripLimits& limits) {
    if (width <= 0) width = DefaultStripWidth;
    // No wider than the work area, unless even the smallest strip is.
    const int highest = std::min(limits.MaxWidth, std::max(workWidth, limits.MinWidth));
    // With limits of 300 to 1000, a work area of 800 caps the width at 800, while one of 200 still
    // gives 300.
    return Clamp(width, limits.MinWidth, highest);
}

StripRect PlaceStrip(const StripPlacement& placement, const StripRect& workArea, const StripLimits& limits) {
    const int width = FitWidth(placement.Width, workArea.Width(), limits);
    StripRect rect;
    // In a work area from 0 to 1920, a strip 640 wide starts at 1280 at most.
    rect.Left = Clamp(placement.X, workArea.Left, workArea.Right - width);
    switch (placement.Dock) {
    case StripDock::Top:
        rect.Top = workArea.Top;
        break;
    case StripDock::Bottom:
        rect.Top = workArea.Bottom - limits.Height;
        break;
    case StripDock::Floating:
        rect.Top = Clamp(placement.Y, workArea.Top, workArea.Bottom - limits.Height);
        break;
    }
    rect.Right = rect.Left + width;
    rect.Bottom = rect.Top + limits.Height;
    return rect;
}

StripRect SnapWhileMoving(const StripRect& moving, const StripRect& workArea) {
    StripRect rect = moving;
    int shift = 0;
    // The top is tested first, so it wins in an area low enough for both edges to be near.
    if (NearTop(moving, workArea))
        shift = workArea.Top - moving.Top;
    else if (NearBottom(moving, workArea))
        shift = workArea.Bottom - moving.Bottom;
    rect.Top += shift;
    rect.Bottom += shift;
    return rect;
}

StripPlacement PlacementOf(const StripRect& window, const StripRect& workArea) {
    StripPlacement placement;
    placement.X = window.Left;
    placement.Y = window.Top;
    placement.Width = window.Width();
    if (NearTop(window, workArea))
        placement.Dock = StripDock::Top;
    else if (NearBottom(window, workArea))
        placement.Dock = StripDock::Bottom;
    else
        placement.Dock = StripDock::Floating;
    return placement;
}

StripRect KeepInside(const StripRect& window, const StripRect& workArea) {
    const int left = Clamp(window.Left, workArea.Left, workArea.Right - window.Width());
    const int top = Clamp(window.Top, workArea.Top, workArea.Bottom - window.Height());
    return StripRect{left, top, left + window.Width(), top + window.Height()};
}
