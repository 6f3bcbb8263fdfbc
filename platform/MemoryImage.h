#pragma once
#include "platform/DeviceContextHandle.h"
#include "platform/GdiObjectHandle.h"
#include <windows.h>

// An image kept for drawing from: a memory device context that holds a
// bitmap of its own, selected once (under Wine a selection costs more than
// a whole frame's copy). Made in full or not at all; the bitmap leaves its
// context before either is deleted.
class MemoryImage {
public:
    MemoryImage() = default;
    ~MemoryImage() { Reset(); }
    MemoryImage(MemoryImage&& other) noexcept;
    MemoryImage& operator=(MemoryImage&& other) noexcept;
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;

    // Takes the context and gives it a new width x height bitmap compatible
    // with `like`; false (and empty) when the system cannot make it.
    bool Make(MemoryDcHandle dc, HDC like, int width, int height);
    void Reset();

    HDC Dc() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    explicit operator bool() const { return static_cast<bool>(dc_); }

private:
    MemoryDcHandle dc_;
    BitmapHandle bitmap_;
    HGDIOBJ original_ = nullptr;
    int width_ = 0, height_ = 0;
};
