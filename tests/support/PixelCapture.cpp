/*
 * Copies an area of a device context into a bitmap and keeps the pixels as plain numbers for tests
 * to compare or save. An area without size, or a failed copy, leaves the capture empty.
 */
#include "tests/support/PixelCapture.h"
#include "platform/WindowDc.h"
#include "tests/support/DrawingTarget.h"
#include <cstdio>

PixelCapture::PixelCapture(HDC source, int left, int top, int width, int height) {
    if (width <= 0 || height <= 0) return;
    const DrawingTarget copy(width, height);
    if (copy.Dc() == nullptr || !BitBlt(copy.Dc(), 0, 0, width, height, source, left, top, SRCCOPY)) return;
    *this = copy.Capture();
}

PixelCapture::PixelCapture(const uint32_t* pixels, int width, int height)
    : width_(width), height_(height), pixels_(pixels, pixels + static_cast<size_t>(width) * height) {
    // The top byte of a 32-bit DIB pixel is no part of the colour; clearing it lets pixels equal
    // 0xRRGGBB constants.
    for (uint32_t& pixel : pixels_) pixel &= 0xFFFFFF;
}

PixelCapture PixelCapture::OfWindow(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const WindowDc dc(window);
    return PixelCapture(dc.Get(), 0, 0, client.right, client.bottom);
}

bool PixelCapture::SaveBmp(const std::wstring& path) const {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr) return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const int stride = (width_ * 3 + 3) & ~3;
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof(header) + sizeof(info);
    header.bfSize = header.bfOffBits + stride * height_;
    info.biSize = sizeof(info);
    info.biWidth = width_;
    info.biHeight = height_;
    info.biPlanes = 1;
    info.biBitCount = 24;
    fwrite(&header, sizeof(header), 1, file);
    fwrite(&info, sizeof(info), 1, file);
    std::vector<unsigned char> row(stride);
    // A positive biHeight means rows stored bottom up, so the last one is written first.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const uint32_t pixel = At(x, y);
            // The file wants blue, green, red.
            row[x * 3] = pixel & 0xFF;
            row[x * 3 + 1] = (pixel >> 8) & 0xFF;
            row[x * 3 + 2] = (pixel >> 16) & 0xFF;
        }
        fwrite(row.data(), 1, stride, file);
    }
    return fclose(file) == 0;
}

// Bounds count as inside, and the colours may come in either order: between 0xFF8000 and 0,
// 0x804000 passes but 0x804001 fails, since blue must be 0.
bool IsMixOf(uint32_t pixel, uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        const uint32_t c = (pixel >> shift) & 0xFF, x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        if (c < (x < y ? x : y) || c > (x < y ? y : x)) return false;
    }
    return true;
}
