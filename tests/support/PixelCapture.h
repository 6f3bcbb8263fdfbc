#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// Pixels read back from a device context, as 0xRRGGBB, row by row from the top.
class PixelCapture {
public:
    PixelCapture() = default;
    // Copies the area of the context (through a 32-bit DIB section, exact to the bit).
    PixelCapture(HDC source, int left, int top, int width, int height);
    // Takes pixels as a 32-bit top-down DIB holds them.
    PixelCapture(const uint32_t* pixels, int width, int height);
    // The client area of a window, read through its own device context.
    static PixelCapture OfWindow(HWND window);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    // Writes a 24-bit BMP file (for screenshots).
    bool SaveBmp(const std::wstring& path) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

// The sixteen row colours of the strip's background, top to bottom, as 0xRRGGBB.
inline constexpr uint32_t StripRowColours[16] = {0x525152, 0x292C29, 0x000400, 0x424542, 0x424142, 0x424142,
                                                 0x000000, 0x181818, 0x101010, 0x101010, 0x101010, 0x101010,
                                                 0x101010, 0x000000, 0x292829, 0x424142};
// The text colour, RGB(255, 128, 0), as 0xRRGGBB.
inline constexpr uint32_t TextPixel = 0xFF8000;

// Whether each channel of a pixel lies between those of two colours: how a
// smoothed font's edge pixels mix the text colour with the background.
bool IsMixOf(uint32_t pixel, uint32_t a, uint32_t b);
