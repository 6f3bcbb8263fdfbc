#pragma once
#include "ticker/StripExtents.h"
#include "feeds/store/SharedText.h"
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "platform/MemoryImage.h"
#include "ticker/TextRuns.h"
#include "ticker/TickerState.h"
#include <windows.h>

// The ticker's drawing: TickerFont, StripBitmap, and the images a frame is
// copied from. The striped background is drawn once for each size and
// format of strip; each message's text is drawn once, when it is taken or
// as it moves on, into images of its own that hold the text over the
// background with a strip's width of background on either side, so that a
// frame is one copy of W columns from one kept image. Each image covers a
// stretch of the text's way of bounded length: a long text needs a few
// images of a few hundred kilobytes at a time, however long it is.
//
// Drawing reads the ticker's state and changes none of it; it only makes
// the kept images it lacks.
class TickerCanvas {
public:
    static constexpr COLORREF TextColour = RGB(255, 128, 0);
    // TickerFont's character height at 96 DPI; it, the striped band's height
    // (StripHeight at 96 DPI) and the step a tick moves the text scale with
    // the DPI of the target.
    static constexpr int BaseCharacterHeight = 11;

    TickerCanvas() = default;
    ~TickerCanvas();
    TickerCanvas(const TickerCanvas&) = delete;
    TickerCanvas& operator=(const TickerCanvas&) = delete;

    // Makes TickerFont and loads StripBitmap from the module; a missing one
    // leaves the system's font, or no background, but drawing goes on.
    void Create(HINSTANCE module);
    HFONT TickerFont() const { return font_.Get(); }
    // TickerFont: Tahoma, 11 pixels high at 96 DPI, normal weight. The caller deletes it.
    static HFONT MakeTickerFont(int dpi = 96);

    // The DPI the canvas draws at, from the last target; a change makes the
    // font and every kept image anew, and measures the text again.
    void SetDpi(int dpi);
    int Dpi() const { return dpi_; }
    // The striped band's height, and the pixels a tick moves the text, at that DPI.
    int BandHeight() const;
    int Step() const;
    // The window drawn in moved to another DPI: the next frame asks its target again.
    void ForgetTargetDpi() { dpiTarget_ = nullptr; }

    // The bounds a frame is composed in: at least the minimum width.
    static RECT StripRect(const RECT& bounds);
    // The width of the strip a tick moves the text across, for a view this wide.
    static int64_t StripWidth(int64_t viewWidth) { return viewWidth < SmallestStripWidth ? SmallestStripWidth : viewWidth; }

    // A new message's text: measured as far as its first image needs, and
    // drawn into that image for the strip last drawn.
    void TakeText(const SharedText& text);
    // The width of the text, measured at least as far as `needed` pixels
    // (or to its end, when it is narrower); what a tick decides by.
    int64_t TextWidth(const SharedText& text, int64_t needed);

    // Paints the frame the state shows into the strip rectangle of the
    // target: the text's left edge at the strip's right edge minus the
    // offset. A frame that cannot be composed (no height, a context or image
    // the system cannot make) is skipped and draws nothing.
    void DrawTickerFrame(HDC target, const RECT& strip, const TickerState& state);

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
    // One image of the text's way: piece k holds columns [k S, k S + S + W)
    // of the background, text and background laid end to end.
    struct Piece {
        int64_t index = -1;
        MemoryImage image;
    };

    Format FormatOf(HDC target, int width, int height);
    bool PrepareBackground(HDC target, int width, int height);
    void Take(const SharedText& text);
    TextRuns::Extent MeasureRun(std::u16string_view characters);
    int64_t DrawnAdvance(std::u16string_view characters, int64_t measured);
    int64_t Measure(int64_t width);
    void MeasureDrawn(int64_t width);
    int64_t PieceStride() const;
    // The kept image that holds the frame at this offset, and the column of it the frame starts at.
    const MemoryImage* FrameSource(const SharedText& text, int64_t offset, int& column);
    const MemoryImage* PieceAt(int64_t index);
    bool DrawPiece(Piece& piece, int64_t index);
    void DropPieces();

    FontHandle font_;
    int dpi_ = 96;
    HDC dpiTarget_ = nullptr;
    int targetDpi_ = 96;
    BitmapHandle stripBitmap_;
    // StripBitmap stays selected here, TickerFont in the context that measures.
    MemoryDcHandle stripDc_;
    HGDIOBJ stripDcOriginal_ = nullptr;
    MemoryDcHandle measureDc_;
    HGDIOBJ measureDcOriginal_ = nullptr;

    Format format_;
    MemoryImage background_;
    TextRuns text_;
    Piece pieces_[2];
    int lastPiece_ = 0;
    // The first column of a bar's ink, drawn alone: what DrawnAdvance counts from.
    int64_t barLeft_ = -1;
    // The device format of the last context that is no memory context; a
    // context keeps its device, and a handle is not reused while it lives.
    HDC lastDevice_ = nullptr;
    Format lastDeviceFormat_;
};
