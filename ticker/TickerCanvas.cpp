#include "ticker/TickerCanvas.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include "resources/ResourceIds.h"
#include <climits>
#include <optional>
#include <string>

namespace {

// A metafile records drawing but is no device: images for it are made like the screen's.
bool IsMetafile(HDC dc) {
    const DWORD type = GetObjectType(dc);
    return type == OBJ_METADC || type == OBJ_ENHMETADC;
}

}  // namespace

void TickerCanvas::Create(HINSTANCE module) {
    LOGFONTW logical{};
    logical.lfHeight = -11;
    logical.lfWeight = FW_NORMAL;
    wcscpy_s(logical.lfFaceName, L"Tahoma");
    font_.Reset(CreateFontIndirectW(&logical));
    stripBitmap_.Reset(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_STRIP)));
}

RECT TickerCanvas::StripRect(const RECT& bounds) {
    RECT strip = bounds;
    if (int64_t(strip.right) - strip.left < MinimumStripWidth) {
        if (strip.left > LONG_MAX - MinimumStripWidth) strip.left = LONG_MAX - MinimumStripWidth;
        strip.right = strip.left + MinimumStripWidth;
    }
    return strip;
}

HDC TickerCanvas::MakeTickerDC(HDC target) {
    HDC dc = CreateCompatibleDC(target);
    if (dc == nullptr) return nullptr;
    SetTextAlign(dc, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, TextColour);
    SetBkColor(dc, RGB(0, 0, 0));
    return dc;
}

TickerCanvas::Format TickerCanvas::FormatOf(HDC target, int width, int height) {
    Format format;
    format.kind = GetObjectType(target);
    BITMAP held{};
    if (format.kind == OBJ_MEMDC) {
        // A memory context's format is that of the bitmap it holds.
        if (GetObjectW(GetCurrentObject(target, OBJ_BITMAP), sizeof(held), &held) != 0) {
            format.bitsPerPixel = held.bmBitsPixel;
            format.planes = held.bmPlanes;
        }
    } else if (target == lastDevice_) {
        format = lastDeviceFormat_;
    } else {
        format.technology = GetDeviceCaps(target, TECHNOLOGY);
        format.bitsPerPixel = GetDeviceCaps(target, BITSPIXEL);
        format.planes = GetDeviceCaps(target, PLANES);
        lastDevice_ = target;
        lastDeviceFormat_ = format;
    }
    format.width = width;
    format.height = height;
    return format;
}

bool TickerCanvas::PrepareImage(HDC target, int width, int height) {
    std::optional<WindowDc> screen;
    if (IsMetafile(target)) screen.emplace(nullptr);
    const HDC like = screen ? screen->Get() : target;
    const Format format = FormatOf(like, width, height);
    if (imageDc_ && format == format_) return true;
    // The kept image is replaced only by a complete new one.
    MemoryDcHandle imageDc(MakeTickerDC(like));
    MemoryDcHandle stripDc(MakeTickerDC(like));
    BitmapHandle image(CreateCompatibleBitmap(like, width, height));
    if (!imageDc || !stripDc || !image) return false;
    // A bitmap is selected into one context at a time: the old one lets go of StripBitmap first.
    ReleaseImage();
    const HGDIOBJ imageOriginal = SelectObject(imageDc.Get(), image.Get());
    if (imageOriginal == nullptr || imageOriginal == HGDI_ERROR) return false;
    const HGDIOBJ stripOriginal = stripBitmap_ ? SelectObject(stripDc.Get(), stripBitmap_.Get()) : nullptr;
    imageDc_ = std::move(imageDc);
    stripDc_ = std::move(stripDc);
    image_ = std::move(image);
    imageDcOriginal_ = imageOriginal;
    stripDcOriginal_ = stripOriginal == HGDI_ERROR ? nullptr : stripOriginal;
    format_ = format;
    return true;
}

void TickerCanvas::ReleaseImage() {
    // The bitmaps leave their contexts before either goes.
    if (imageDc_ && imageDcOriginal_ != nullptr) SelectObject(imageDc_.Get(), imageDcOriginal_);
    if (stripDc_ && stripDcOriginal_ != nullptr) SelectObject(stripDc_.Get(), stripDcOriginal_);
    imageDcOriginal_ = stripDcOriginal_ = nullptr;
    imageDc_.Reset();
    image_.Reset();
    stripDc_.Reset();
    format_ = Format();
}

void TickerCanvas::DrawTickerFrame(HDC target, HFONT font, const RECT& strip, const SharedText& text, TickerState& state,
                                   const std::function<void()>& startWait) {
    const int64_t width = int64_t(strip.right) - strip.left;
    const int64_t height = int64_t(strip.bottom) - strip.top;
    if (target == nullptr || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return;
    const int w = static_cast<int>(width), h = static_cast<int>(height);

    // 1. The off-screen image with the font.
    if (!PrepareImage(target, w, h)) return;
    const HDC image = imageDc_.Get();
    SelectedObject fontSelected(image, font);
    // 2. The striped background from the three left columns of the bitmap.
    if (stripDcOriginal_ != nullptr) StretchBlt(image, 0, 0, w, StripHeight, stripDc_.Get(), 0, 0, 3, StripHeight, SRCCOPY);
    // 3. The text's width.
    const std::u16string_view characters(text.CStr(), std::char_traits<char16_t>::length(text.CStr()));
    const auto* wide = reinterpret_cast<const wchar_t*>(characters.data());
    const int length = characters.size() > size_t(INT_MAX) ? INT_MAX : static_cast<int>(characters.size());
    SIZE extent{};
    if (length > 0 && !GetTextExtentPoint32W(image, wide, length, &extent)) extent.cx = 0;
    // 4. Gone from the strip: the wait starts.
    if (state.TextHasLeft(width, extent.cx)) startWait();
    // 5. The text at its place; what lies outside the image is clipped.
    if (length > 0) TextOutW(image, static_cast<int>(state.TextLeft(width)), 0, wide, length);
    // 6. One copy to the target.
    fontSelected.Restore();
    BitBlt(target, strip.left, strip.top, w, h, image, 0, 0, SRCCOPY);
    // 7. The text moves on.
    state.FrameDrawn();
}
