/*
 * Draws one image twice as wide as the window up front, then scrolls by copying a window-wide part
 * of it whose left edge moves on at each timer tick. Start sets the timer, Procedure passes its
 * messages to OnTick, and OnTick either copies at once or leaves the copy to WM_PAINT. The windows
 * belong to the thread that constructs the object, so that thread must also run the message loop
 * and destroy it.
 */
#include "bench/FloorScroller.h"
#include "platform/SelectedObject.h"
#include "platform/WindowDc.h"
#include "ticker/TickerCanvas.h"

namespace {
constexpr wchar_t ClassName[] = L"TavrinoFloorScroller";
constexpr UINT_PTR TimerId = 1;
}  // namespace

FloorScroller::FloorScroller(int width, int height, Path path, HBITMAP stripBitmap, HFONT font, int step)
    : width_(width), height_(height), step_(step), path_(path) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ClassName;
    // For a second object the class is already registered; the result is ignored because the
    // windows can be created either way.
    RegisterClassW(&windowClass);
    // A child of a frame, as a control stands in its host's window.
    frame_ = CreateWindowExW(0, ClassName, L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 40, width, height, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    if (frame_ == nullptr) return;
    // Only the child gets this as its creation parameter. The frame passes null, so Procedure
    // leaves the frame's messages to the default handling.
    window_ = CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width,
                              height, frame_, nullptr, GetModuleHandleW(nullptr), this);
    if (window_ == nullptr) return;
    // Background and a text over it, twice the strip wide: any W columns of it are a frame.
    const WindowDc dc(window_);
    if (!image_.Make(MemoryDcHandle(TickerCanvas::MakeTickerDC(dc.Get())), dc.Get(), 2 * width, height)) return;
    const MemoryDcHandle strip(CreateCompatibleDC(dc.Get()));
    {
        const SelectedObject selected(strip.Get(), stripBitmap);
        StretchBlt(image_.Dc(), 0, 0, 2 * width, height, strip.Get(), 0, 0, 3, 16, SRCCOPY);
    }
    const SelectedObject selected(image_.Dc(), font);
    const wchar_t text[] = L"Tavrino scrolls the news of any feed across a strip sixteen pixels high";
    for (int x = 0; x < 2 * width; x += 400) TextOutW(image_.Dc(), x, 0, text, static_cast<int>(wcslen(text)));
}

FloorScroller::~FloorScroller() {
    Stop();
    if (frame_ != nullptr) DestroyWindow(frame_);
}

void FloorScroller::Start() {
    if (window_ == nullptr) return;
    if (path_ == Path::KeptDc) keptDc_ = std::make_unique<WindowDc>(window_);
    SetTimer(window_, TimerId, 10, nullptr);
}

void FloorScroller::Stop() {
    if (window_ != nullptr) KillTimer(window_, TimerId);
    // A WM_TIMER already queued outlives KillTimer; OnTick then finds keptDc_ empty and copies
    // nothing.
    keptDc_.reset();
}

void FloorScroller::Blit(HDC dc) const {
    BitBlt(dc, 0, 0, width_, height_, image_.Dc(), offset_, 0, SRCCOPY);
}

void FloorScroller::OnTick() {
    // The offset stays below the width, so offset plus width never passes the image's 2 * width
    // columns: at width 300 and step 7, 298 becomes 305 % 300 = 5.
    offset_ = (offset_ + step_) % width_;
    ++frames_;
    switch (path_) {
    case Path::Blit: {
        const WindowDc dc(window_);
        Blit(dc.Get());
        break;
    }
    case Path::KeptDc:
        if (keptDc_) Blit(keptDc_->Get());
        break;
    case Path::Paint:
        // FALSE leaves the background unerased, since the copy in WM_PAINT covers the whole
        // window.
        InvalidateRect(window_, nullptr, FALSE);
        break;
    }
}

LRESULT CALLBACK FloorScroller::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<FloorScroller*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == WM_TIMER) {
        self->OnTick();
        return 0;
    }
    if (self != nullptr && message == WM_PAINT) {
        PAINTSTRUCT paint;
        if (HDC dc = BeginPaint(window, &paint)) self->Blit(dc);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
