/*
 * Keeps a memory device context with a bitmap selected into it, and the object that was selected
 * before. Make stores its results only once every step has succeeded; Reset undoes the selection
 * before the handles close, because a selected bitmap must not be deleted.
 */
#include "platform/MemoryImage.h"
#include <utility>

// The source is left without an original and with zero size, so its own Reset has nothing to undo.
MemoryImage::MemoryImage(MemoryImage&& other) noexcept
    : dc_(std::move(other.dc_)), bitmap_(std::move(other.bitmap_)), original_(std::exchange(other.original_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)) {}

MemoryImage& MemoryImage::operator=(MemoryImage&& other) noexcept {
    if (this != &other) {
        Reset();
        dc_ = std::move(other.dc_);
        bitmap_ = std::move(other.bitmap_);
        original_ = std::exchange(other.original_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

bool MemoryImage::Make(MemoryDcHandle dc, HDC like, int width, int height) {
    Reset();
    // dc was passed by value, so it is used up even when Make fails, and the old image is already
    // gone.
    if (!dc || width <= 0 || height <= 0) return false;
    BitmapHandle bitmap(CreateCompatibleBitmap(like, width, height));
    if (!bitmap) return false;
    const HGDIOBJ original = SelectObject(dc.Get(), bitmap.Get());
    if (original == nullptr || original == HGDI_ERROR) return false;
    dc_ = std::move(dc);
    bitmap_ = std::move(bitmap);
    original_ = original;
    width_ = width;
    height_ = height;
    return true;
}

void MemoryImage::Reset() {
    if (dc_ && original_ != nullptr) SelectObject(dc_.Get(), original_);
    original_ = nullptr;
    dc_.Reset();
    bitmap_.Reset();
    width_ = height_ = 0;
}
