/*
 * Draws into memory bitmaps and turns what was drawn into comparable pixels. A reference text is
 * painted over the strip's row colours, captured, and reduced to one 16-bit mask per column, the
 * same reduction a captured strip goes through, so the two can be compared.
 */
#include "tests/support/DrawingTarget.h"
#include "platform/SelectedObject.h"

DrawingTarget::DrawingTarget(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so pixel (x, y) is at bits_[y * width + x].
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_.Reset(CreateCompatibleDC(nullptr));
    bitmap_.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc_ || !bitmap_) {
        // After a failure the context is empty and bits_ stays null, which makes Capture return an
        // empty capture.
        dc_.Reset();
        return;
    }
    original_ = SelectObject(dc_.Get(), bitmap_.Get());
    bits_ = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) bits_[i] = fill;
}

PixelCapture DrawingTarget::Capture() const {
    if (bits_ == nullptr) return PixelCapture();
    // GDI may batch drawing calls; without the flush, the bits read directly could miss the latest
    // ones.
    GdiFlush();
    return PixelCapture(bits_, width_, height_);
}

DrawingTarget::~DrawingTarget() {
    // The bitmap member is destroyed before the context, and GDI does not delete a bitmap that is
    // still selected.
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

std::vector<uint16_t> TextColumns(const PixelCapture& strip) {
    std::vector<uint16_t> columns(static_cast<size_t>(strip.Width()), 0);
    for (int x = 0; x < strip.Width(); ++x)
        for (int y = 0; y < 16 && y < strip.Height(); ++y) {
            const uint32_t pixel = strip.At(x, y);
            // The bare row colour is ruled out first, since it could pass as a mix of itself and
            // the text colour. Text in rows 0 and 3 gives 1 + 8 = 9.
            if (pixel != StripRowColours[y] && (pixel == TextPixel || IsMixOf(pixel, StripRowColours[y], TextPixel)))
                columns[static_cast<size_t>(x)] |= static_cast<uint16_t>(1u << y);
        }
    return columns;
}

std::vector<uint16_t> TickerTextColumns(const std::wstring& text) {
    // The 16 extra columns leave room for glyphs that overhang the measured width, and keep the
    // bitmap from being zero wide for an empty text.
    DrawingTarget target(TickerTextWidth(text) + 16, 16);
    for (int y = 0; y < 16; ++y) {
        const BrushHandle row(CreateSolidBrush(RGB(StripRowColours[y] >> 16, (StripRowColours[y] >> 8) & 0xFF, StripRowColours[y] & 0xFF)));
        RECT line{0, y, target.Width(), y + 1};
        FillRect(target.Dc(), &line, row.Get());
    }
    LOGFONTW logical{};
    logical.lfHeight = -11;
    logical.lfWeight = FW_NORMAL;
    wcscpy_s(logical.lfFaceName, L"Tahoma");
    const FontHandle font(CreateFontIndirectW(&logical));
    const SelectedObject selected(target.Dc(), font.Get());
    // An opaque background would paint over the row colours that TextColumns compares against.
    SetBkMode(target.Dc(), TRANSPARENT);
    SetTextColor(target.Dc(), RGB(255, 128, 0));
    TextOutW(target.Dc(), 0, 0, text.c_str(), static_cast<int>(text.size()));
    return TextColumns(target.Capture());
}
