#pragma once

// Where the strip stands: docked along the top or the bottom edge of the work
// area, or floating where the user left it. Pure arithmetic, in pixels.
enum class StripDock { Top = 1, Bottom = 2, Floating = 0 };

struct StripRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    friend bool operator==(const StripRect&, const StripRect&) = default;
};

// What the user chose and the host remembers. A width of 0 means the default.
struct StripPlacement {
    StripDock Dock = StripDock::Top;
    int X = 0;
    int Y = 0;
    int Width = 0;
    friend bool operator==(const StripPlacement&, const StripPlacement&) = default;
};

// The window's sizes: the control's extents widen by the host's own parts.
struct StripLimits {
    int MinWidth = 0;
    int MaxWidth = 0;
    int Height = 0;
};

inline constexpr int DefaultStripWidth = 640;
// How near an edge of the work area a dragged strip docks to it.
inline constexpr int DockDistance = 12;

// The width within the limits, and within the work area where it is wide enough.
int FitWidth(int width, int workWidth, const StripLimits& limits);

// The strip's rectangle for a placement: docked strips stand on their edge,
// floating ones are kept wholly inside the work area (of the monitor the
// placement is on, which the caller chooses).
StripRect PlaceStrip(const StripPlacement& placement, const StripRect& workArea, const StripLimits& limits);

// While it is dragged: a strip near the top or bottom edge jumps onto it.
StripRect SnapWhileMoving(const StripRect& moving, const StripRect& workArea);

// The placement a strip has where it was dropped.
StripPlacement PlacementOf(const StripRect& window, const StripRect& workArea);

// A window moved as little as it takes to lie wholly inside the work area,
// its size kept; one larger than the area stands at the area's top left
// corner, so that its caption and what begins at its top stay in reach.
StripRect KeepInside(const StripRect& window, const StripRect& workArea);
