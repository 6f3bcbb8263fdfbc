#pragma once
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include "tests/support/PixelCapture.h"
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// A memory device context holding a 32-bit DIB section, to draw into and
// read back exactly; filled with one colour to begin with.
class DrawingTarget {
public:
    static constexpr uint32_t Untouched = 0xFF00FF;

    DrawingTarget(int width, int height, uint32_t fill = Untouched);
    ~DrawingTarget();
    DrawingTarget(const DrawingTarget&) = delete;
    DrawingTarget& operator=(const DrawingTarget&) = delete;

    HDC Dc() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelCapture Capture() const;

private:
    int width_, height_;
    MemoryDcHandle dc_;
    BitmapHandle bitmap_;
    HGDIOBJ original_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// The width of a text as the ticker measures it: Tahoma, 11 pixels high,
// normal weight. Fonts differ between machines, so tests measure.
int TickerTextWidth(const std::wstring& text);
// Which pixels of a 16-row strip a text drawn as the ticker draws it (in one
// call, from x 0) covers, column by column; a column's bit y is row y.
std::vector<uint16_t> TickerTextColumns(const std::wstring& text);
// The same of a captured strip: the pixels that are the text colour or a mix of it and the row's.
std::vector<uint16_t> TextColumns(const PixelCapture& strip);
