#pragma once
#include "feeds/SharedText.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "ticker/TickerState.h"
#include <windows.h>
#include <functional>

// The ticker's drawing: TickerFont, StripBitmap, and the off-screen image
// in which each frame is composed before one copy to the target. The
// memory contexts and the image, each with its bitmap selected, are kept
// from frame to frame and made again only when the strip's size or the
// target's format changes: under Wine, selecting a bitmap or asking a context
// for its format costs about 0.2 ms, more than the whole frame.
class TickerCanvas {
public:
    static constexpr COLORREF TextColour = RGB(255, 128, 0);
    static constexpr int StripHeight = 16;
    static constexpr int MinimumStripWidth = 80;

    TickerCanvas() = default;
    ~TickerCanvas() { ReleaseImage(); }
    TickerCanvas(const TickerCanvas&) = delete;
    TickerCanvas& operator=(const TickerCanvas&) = delete;

    // Makes TickerFont and loads StripBitmap from the module; a missing one
    // leaves the system's font, or no background, but drawing goes on.
    void Create(HINSTANCE module);
    HFONT TickerFont() const { return font_.Get(); }

    // The bounds a frame is composed in: at least the minimum width.
    static RECT StripRect(const RECT& bounds);

    // Paints one frame of the text into the strip rectangle of the target
    // and performs the frame step on the state; startWait runs in the frame
    // in which the text has left the strip. A frame that cannot be composed
    // (no height, a context or image the system cannot make) is skipped: it
    // draws nothing and the text does not move.
    void DrawTickerFrame(HDC target, HFONT font, const RECT& strip, const SharedText& text, TickerState& state,
                         const std::function<void()>& startWait);

    // A memory context compatible with the target, as a frame draws in it:
    // alignment flags 0, transparent background mode, the text colour, a black
    // background colour. The caller deletes it.
    static HDC MakeTickerDC(HDC target);

private:
    struct Format {
        int width = 0, height = 0;
        DWORD kind = 0;
        int technology = 0, bitsPerPixel = 0, planes = 0;
        friend bool operator==(const Format&, const Format&) = default;
    };
    Format FormatOf(HDC target, int width, int height);
    bool PrepareImage(HDC target, int width, int height);
    void ReleaseImage();

    FontHandle font_;
    BitmapHandle stripBitmap_;
    MemoryDcHandle imageDc_;
    MemoryDcHandle stripDc_;
    BitmapHandle image_;
    HGDIOBJ imageDcOriginal_ = nullptr;
    HGDIOBJ stripDcOriginal_ = nullptr;
    Format format_;
    // The device format of the last context that is no memory context; a
    // context keeps its device, and a handle is not reused while it lives.
    HDC lastDevice_ = nullptr;
    Format lastDeviceFormat_;
};
