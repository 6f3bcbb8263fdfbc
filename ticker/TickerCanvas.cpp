#include "ticker/TickerCanvas.h"
#include "platform/DisplayDpi.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include "resources/ResourceIds.h"
#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace {

// A metafile records drawing but is no device: images for it are made like the screen's.
bool IsMetafile(HDC dc) {
    const DWORD type = GetObjectType(dc);
    return type == OBJ_METADC || type == OBJ_ENHMETADC;
}

// How far a glyph's ink may stand beyond its cell: runs this near an image are drawn into it too.
constexpr int64_t InkMargin = 16;
// The least stride of the text's images: a strip narrower than this still
// finds a short text in one image, and a long one needs a new image only
// every few thousand frames.
constexpr int64_t LeastPieceStride = 4096;

const wchar_t* Wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

}  // namespace

TickerCanvas::~TickerCanvas() {
    // The font and the strip's bitmap leave their contexts before either goes.
    if (measureDc_ && measureDcOriginal_ != nullptr) SelectObject(measureDc_.Get(), measureDcOriginal_);
    if (stripDc_ && stripDcOriginal_ != nullptr) SelectObject(stripDc_.Get(), stripDcOriginal_);
}

HFONT TickerCanvas::MakeTickerFont(int dpi) {
    LOGFONTW logical{};
    logical.lfHeight = -DisplayDpi::Scale(BaseCharacterHeight, dpi);
    logical.lfWeight = FW_NORMAL;
    wcscpy_s(logical.lfFaceName, L"Tahoma");
    return CreateFontIndirectW(&logical);
}

void TickerCanvas::Create(HINSTANCE module) {
    font_.Reset(MakeTickerFont());
    stripBitmap_.Reset(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_STRIP)));
    // Every memory context is the display's: a bitmap of any format can be
    // selected into one, so these two serve every target.
    stripDc_.Reset(MakeTickerDC(nullptr));
    if (stripDc_ && stripBitmap_) {
        const HGDIOBJ original = SelectObject(stripDc_.Get(), stripBitmap_.Get());
        stripDcOriginal_ = original == HGDI_ERROR ? nullptr : original;
    }
    measureDc_.Reset(MakeTickerDC(nullptr));
    if (measureDc_ && font_) {
        const HGDIOBJ original = SelectObject(measureDc_.Get(), font_.Get());
        measureDcOriginal_ = original == HGDI_ERROR ? nullptr : original;
    }
}

int TickerCanvas::BandHeight() const { return DisplayDpi::Scale(StripHeight, dpi_); }
int TickerCanvas::Step() const { return DisplayDpi::Scale(1, dpi_); }

void TickerCanvas::SetDpi(int dpi) {
    if (dpi == dpi_) return;
    FontHandle font(MakeTickerFont(dpi));
    // Without a font for the new DPI the canvas stays whole at the old one.
    if (!font) return;
    if (measureDc_) {
        const HGDIOBJ held = SelectObject(measureDc_.Get(), font.Get());
        if (measureDcOriginal_ == nullptr && held != HGDI_ERROR) measureDcOriginal_ = held;
    }
    font_ = std::move(font);
    dpi_ = dpi;
    // Every kept image and measure was made at the old DPI.
    background_.Reset();
    format_ = Format{};
    for (Piece& piece : pieces_) {
        piece.index = -1;
        piece.image.Reset();
    }
    barLeft_ = -1;
    text_.Reset(SharedText());
}

RECT TickerCanvas::StripRect(const RECT& bounds) {
    RECT strip = bounds;
    if (int64_t(strip.right) - strip.left < SmallestStripWidth) {
        if (strip.left > LONG_MAX - SmallestStripWidth) strip.left = LONG_MAX - SmallestStripWidth;
        strip.right = strip.left + SmallestStripWidth;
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

bool TickerCanvas::PrepareBackground(HDC target, int width, int height) {
    std::optional<WindowDc> screen;
    if (IsMetafile(target)) screen.emplace(nullptr);
    const HDC like = screen ? screen->Get() : target;
    const Format format = FormatOf(like, width, height);
    if (background_ && format == format_) return true;
    // The kept images are replaced only by a complete new background.
    MemoryImage background;
    if (!background.Make(MemoryDcHandle(MakeTickerDC(like)), like, width, height)) return false;
    // The three left columns of StripBitmap stretched across: every row is one colour.
    if (stripDcOriginal_ != nullptr)
        StretchBlt(background.Dc(), 0, 0, width, BandHeight(), stripDc_.Get(), 0, 0, 3, StripHeight, SRCCOPY);
    background_ = std::move(background);
    format_ = format;
    for (Piece& piece : pieces_) {
        piece.index = -1;
        piece.image.Reset();
    }
    return true;
}

void TickerCanvas::Take(const SharedText& text) {
    text_.Reset(text);
    DropPieces();
}

void TickerCanvas::DropPieces() {
    // The images stay, to be drawn again: their size follows the strip's alone.
    for (Piece& piece : pieces_) piece.index = -1;
}

void TickerCanvas::TakeText(const SharedText& text) {
    Take(text);
    if (background_ && !text_.Characters().empty()) PieceAt(0);
}

TextRuns::Extent TickerCanvas::MeasureRun(std::u16string_view characters) {
    TextRuns::Extent extent;
    SIZE size{};
    if (GetTextExtentPoint32W(measureDc_.Get(), Wide(characters), static_cast<int>(characters.size()), &size))
        extent.measured = size.cx;
    extent.drawn = DrawnAdvance(characters, extent.measured);
    return extent;
}

int64_t TickerCanvas::DrawnAdvance(std::u16string_view characters, int64_t measured) {
    // The run is drawn alone, and again followed by a bar: the first column
    // in which the two differ is the bar's, as far on as the run puts what
    // follows it (less the bar's own first column, drawn alone).
    const int height = BandHeight();
    const int64_t width = measured + measured / 4 + 4 * height;
    if (width > 1 << 16) return -1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const BitmapHandle bitmap(CreateDIBSection(measureDc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return -1;
    const SelectedObject selected(measureDc_.Get(), bitmap.Get());
    if (!selected) return -1;
    const size_t pixels = static_cast<size_t>(width) * height;
    const auto* drawn = static_cast<const uint32_t*>(bits);
    auto draw = [&](std::u16string_view text) {
        std::fill_n(static_cast<uint32_t*>(bits), pixels, 0u);
        TextOutW(measureDc_.Get(), 0, 0, Wide(text), static_cast<int>(text.size()));
        GdiFlush();
        return std::vector<uint32_t>(drawn, drawn + pixels);
    };
    // The first column from the left in which two drawings differ.
    auto firstDifference = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) -> int64_t {
        for (int64_t x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (a[y * width + x] != b[y * width + x]) return x;
        return -1;
    };
    static constexpr char16_t Bar[] = u"|";
    if (barLeft_ < 0) barLeft_ = firstDifference(draw(u""), draw(Bar));
    std::u16string followed(characters);
    followed += Bar;
    const int64_t bar = firstDifference(draw(characters), draw(followed));
    if (barLeft_ < 0 || bar < 0) return -1;
    return bar - barLeft_;
}

int64_t TickerCanvas::Measure(int64_t width) {
    return text_.MeasureTo(width, [this](std::u16string_view characters) { return MeasureRun(characters); });
}

void TickerCanvas::MeasureDrawn(int64_t width) {
    text_.MeasureDrawnTo(width, [this](std::u16string_view characters) { return MeasureRun(characters); });
}

int64_t TickerCanvas::TextWidth(const SharedText& text, int64_t needed) {
    if (!text_.Holds(text)) Take(text);
    return Measure(needed);
}

int64_t TickerCanvas::PieceStride() const {
    return std::max<int64_t>(format_.width, LeastPieceStride);
}

const MemoryImage* TickerCanvas::FrameSource(const SharedText& text, int64_t offset, int& column) {
    column = 0;
    if (text.Empty()) return &background_;
    if (!text_.Holds(text)) Take(text);
    const int64_t width = format_.width;
    const int64_t at = std::max<int64_t>(offset, 0);
    // The frame shows the text's columns [at - W, at), and ink a little beyond them.
    Measure(at + InkMargin);
    if (text_.Characters().empty() ||
        (text_.Complete() && at - width >= std::max(text_.MeasuredWidth(), text_.DrawnWidth()) + InkMargin))
        return &background_;
    const int64_t stride = PieceStride();
    const int64_t index = at / stride;
    const MemoryImage* piece = PieceAt(index);
    if (piece != nullptr) column = static_cast<int>(at - index * stride);
    return piece;
}

const MemoryImage* TickerCanvas::PieceAt(int64_t index) {
    for (int slot = 0; slot < 2; ++slot) {
        if (pieces_[slot].index == index) {
            lastPiece_ = slot;
            return &pieces_[slot].image;
        }
    }
    // The image not used last makes way: the frames move on from the other.
    const int slot = 1 - lastPiece_;
    if (!DrawPiece(pieces_[slot], index)) return nullptr;
    lastPiece_ = slot;
    return &pieces_[slot].image;
}

bool TickerCanvas::DrawPiece(Piece& piece, int64_t index) {
    const int64_t width = format_.width, stride = PieceStride();
    const int64_t pieceWidth = stride + width;
    piece.index = -1;
    if (pieceWidth > INT_MAX) return false;
    const int w = static_cast<int>(pieceWidth);
    if (!piece.image || piece.image.Width() != w || piece.image.Height() != format_.height) {
        // Like the background, and so like the target.
        const HDC like = background_.Dc();
        if (!piece.image.Make(MemoryDcHandle(MakeTickerDC(like)), like, w, format_.height)) return false;
    }
    const HDC dc = piece.image.Dc();
    if (stripDcOriginal_ != nullptr) StretchBlt(dc, 0, 0, w, BandHeight(), stripDc_.Get(), 0, 0, 3, StripHeight, SRCCOPY);
    // Column c of the piece is column first + c of the way, whose text starts at column W.
    const int64_t first = index * stride;
    const int64_t from = first - width - InkMargin, to = first + pieceWidth - width + InkMargin;
    const SelectedObject font(dc, font_.Get());
    // Each run that reaches the piece is drawn where the whole text, drawn in
    // one call, puts it: a platform may place glyphs otherwise than it
    // measures them (Wine draws with the advances of its monochrome glyphs,
    // some a pixel narrower than those it measures), so a run at its
    // measured place could stand pixels off. What lies outside is clipped.
    MeasureDrawn(to);
    if (text_.DrawnKnown()) {
        for (const TextRuns::Run& run : text_.OverlappingDrawn(from, to)) {
            const std::u16string_view characters = text_.Characters(run);
            TextOutW(dc, static_cast<int>(width - first + run.drawnLeft), 0, Wide(characters),
                     static_cast<int>(characters.size()));
        }
    } else {
        // Where a run could not tell, the text is drawn from its first
        // character up to the last run that reaches the piece by measure,
        // and a quarter more.
        const int64_t reach = to + to / 4 + pieceWidth / 4;
        Measure(reach);
        const std::span<const TextRuns::Run> runs = text_.Overlapping(from, reach);
        if (!runs.empty()) {
            const std::u16string_view characters = text_.Characters().substr(0, runs.back().end);
            TextOutW(dc, static_cast<int>(width - first), 0, Wide(characters), static_cast<int>(characters.size()));
        }
    }
    piece.index = index;
    return true;
}

void TickerCanvas::DrawTickerFrame(HDC target, const RECT& strip, const TickerState& state) {
    const int64_t width = int64_t(strip.right) - strip.left;
    const int64_t height = int64_t(strip.bottom) - strip.top;
    if (target == nullptr || width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX) return;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // A context keeps its DPI while it lives, unless its window's monitor changes (ForgetTargetDpi).
    if (target != dpiTarget_) {
        dpiTarget_ = target;
        targetDpi_ = DisplayDpi::OfTarget(target);
    }
    SetDpi(targetDpi_);
    // The kept images are as tall as what is drawn in them, whatever the
    // target: a host may draw the view into a page-sized context.
    const int content = std::min(h, BandHeight());
    if (!PrepareBackground(target, w, content)) return;
    int column = 0;
    const MemoryImage* source = FrameSource(state.DrawnText(), state.ScrollOffset(), column);
    if (source == nullptr) return;
    // One copy to the target; below the content the strip is black, as a
    // new image of the target's height is.
    BitBlt(target, strip.left, strip.top, w, content, source->Dc(), column, 0, SRCCOPY);
    if (h > content) PatBlt(target, strip.left, strip.top + content, w, h - content, BLACKNESS);
}
