#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

// A window's pixels as the screen shows them, and their PNG file, written
// through the Windows Imaging Component.
class PngScreenshot {
public:
    // Rows from the top, each pixel 0x00RRGGBB.
    struct Pixels {
        int Width = 0;
        int Height = 0;
        std::vector<uint32_t> Values;
        uint32_t At(int x, int y) const { return Values[static_cast<size_t>(y) * Width + x]; }
    };

    // The window's client area, child windows included.
    static bool Capture(HWND window, Pixels& pixels);
    // Writes the pixels as a 24-bit PNG; the failure's result, with a message.
    static HRESULT Write(const Pixels& pixels, const std::wstring& path, std::wstring& error);
    // Reads a PNG back, for checks.
    static HRESULT Read(const std::wstring& path, Pixels& pixels);
};
