#pragma once
#include "platform/MemoryImage.h"
#include "platform/WindowDc.h"
#include <memory>
#include <windows.h>

// The least that a scroller of the strip can do, the floor the ticker is
// held against: a child window W x H in a frame, as the control stands in
// its host's window, and a 10 ms timer; each tick moves a
// prepared image of background and text a step on and copies W columns of
// it to the window: straight from the timer into a context it gets for the
// tick (Path::Blit) or into one it keeps while it runs (Path::KeptDc), or
// through InvalidateRect and WM_PAINT (Path::Paint).
class FloorScroller {
public:
    enum class Path { Blit, KeptDc, Paint };

    FloorScroller(int width, int height, Path path, HBITMAP stripBitmap, HFONT font, int step = 1);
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

    const int width_, height_, step_;
    const Path path_;
    MemoryImage image_;
    HWND frame_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<WindowDc> keptDc_;
    int offset_ = 0;
    int frames_ = 0;
};
