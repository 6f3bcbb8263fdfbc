/*
 * Copies a COM picture into GDI objects that outlive it, either as a bitmap of its own size or as
 * a square icon. Both ways render into a bitmap selected in a memory DC and return an empty handle
 * when a step fails.
 */
#include "tools/tavrino-host/PictureIcon.h"
#include "platform/Himetric.h"

namespace {

// Draws the whole picture into rect of the DC.
bool Render(IPicture* picture, HDC dc, int width, int height) {
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    if (FAILED(picture->get_Width(&himetricWidth)) || FAILED(picture->get_Height(&himetricHeight))) return false;
    // Pictures are drawn from their bottom edge upwards in HIMETRIC.
    return SUCCEEDED(picture->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight,
                                     nullptr));
}

// A failed query leaves its dimension at 0, which Copy then turns away. At 96 dpi, 847 units are
// about 32 pixels.
SIZE PixelSize(IPicture* picture) {
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture->get_Width(&himetricWidth);
    picture->get_Height(&himetricHeight);
    WindowDc screen(nullptr);
    const int dpiX = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
    const int dpiY = screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return SIZE{HimetricToPixels(himetricWidth, dpiX), HimetricToPixels(himetricHeight, dpiY)};
}

}  // namespace

BitmapHandle PictureIcon::Copy(IPicture* picture, SIZE& size) {
    // Cleared first, so a failed copy never leaves an old size with the caller.
    size = SIZE{0, 0};
    if (picture == nullptr) return {};
    const SIZE pixels = PixelSize(picture);
    if (pixels.cx <= 0 || pixels.cy <= 0 || pixels.cx > 1024 || pixels.cy > 1024) return {};
    WindowDc screen(nullptr);
    // Made to match the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colours.
    BitmapHandle bitmap(CreateCompatibleBitmap(screen.Get(), pixels.cx, pixels.cy));
    MemoryDcHandle dc(CreateCompatibleDC(screen.Get()));
    if (!bitmap || !dc) return {};
    {
        // The inner block ends the selection before the bitmap is handed out, as a bitmap can be
        // in only one DC at a time.
        SelectedObject selected(dc.Get(), bitmap.Get());
        if (!Render(picture, dc.Get(), pixels.cx, pixels.cy)) return {};
    }
    size = pixels;
    return bitmap;
}

IconHandle PictureIcon::Make(IPicture* picture, int size) {
    if (picture == nullptr || size <= 0) return {};
    WindowDc screen(nullptr);
    BitmapHandle color(CreateCompatibleBitmap(screen.Get(), size, size));
    BitmapHandle mask(CreateBitmap(size, size, 1, 1, nullptr));
    MemoryDcHandle dc(CreateCompatibleDC(screen.Get()));
    if (!color || !mask || !dc) return {};
    {
        // All of the picture shows: a mask of zeros.
        SelectedObject selected(dc.Get(), mask.Get());
        // A new bitmap's content is not defined, so the zeros have to be painted.
        PatBlt(dc.Get(), 0, 0, size, size, BLACKNESS);
    }
    {
        SelectedObject selected(dc.Get(), color.Get());
        // Averages source pixels when a picture is shrunk, instead of dropping rows and columns.
        SetStretchBltMode(dc.Get(), HALFTONE);
        if (!Render(picture, dc.Get(), size, size)) return {};
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.Get();
    info.hbmColor = color.Get();
    // Windows copies both bitmaps into the icon, so the local handles still free their own.
    return IconHandle(CreateIconIndirect(&info));
}
