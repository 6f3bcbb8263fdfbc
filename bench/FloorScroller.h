#pragma once
#include "platform/MemoryImage.h"
#include <windows.h>

// The least that a scroller of the strip can do, the floor the ticker is
// held against: a window W x 16 and a 10 ms timer; each tick moves a
// prepared image of background and text one pixel on and copies W columns
// of it to the window, straight from the timer (Path::Blit) or through
// InvalidateRect and WM_PAINT (Path::Paint).
class FloorScroller {
public:
    enum class Path { Blit, Paint };

    FloorScroller(int width, Path path, HBITMAP stripBitmap, HFONT font);
    ~FloorScroller();
    FloorScroller(const FloorScroller&) = delete;
    FloorScroller& operator=(const FloorScroller&) = delete;

    bool Ready() const { return window_ != nullptr && image_; }
    HWND Window() const { return window_; }
    // Starts and stops the timer.
    void Start();
    void Stop();
    int Frames() const { return frames_; }
    // One frame's copy into the context given, at the current offset.
    void Blit(HDC dc) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnTick();

    const int width_;
    const Path path_;
    MemoryImage image_;
    HWND window_ = nullptr;
    int offset_ = 0;
    int frames_ = 0;
};
