/*
 * Sets up a memory bitmap that GDI draws into and whose pixels can be read straight from memory,
 * and measures text in a fixed font. The constructor selects the bitmap, Capture reads the pixels,
 * and the destructor undoes the selection.
 */
#include "tests/support/DrawingTarget.h"
#include "platform/SelectedObject.h"

DrawingTarget::DrawingTarget(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so bits_[0] is the top left pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_.Reset(CreateCompatibleDC(nullptr));
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc_ || !bitmap_) {
        // After a failure Dc() is null and Capture returns an empty capture.
        dc_.Reset();
        return;
    }
    original_ = SelectObject(dc_.Get(), bitmap_.Get());
    bits_ = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) bits_[i] = fill;
}

PixelCapture DrawingTarget::Capture() const {
    if (bits_ == nullptr) return PixelCapture();
    // GDI may hold drawing calls back in a batch, which must be finished before the pixels are
    // read.
    GdiFlush();
    return PixelCapture(bits_, width_, height_);
}

DrawingTarget::~DrawingTarget() {
    if (dc_ && original_ != nullptr) SelectObject(dc_.Get(), original_);
}

int TickerTextWidth(const std::wstring& text) {
    LOGFONTW logical{};
    logical.lfHeight = -11;
    logical.lfWeight = FW_NORMAL;
    wcscpy_s(logical.lfFaceName, L"Tahoma");
    const FontHandle font(CreateFontIndirectW(&logical));
    const MemoryDcHandle dc(CreateCompatibleDC(nullptr));
    const SelectedObject selected(dc.Get(), font.Get());
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}
