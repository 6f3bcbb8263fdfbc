#include "tools/tavrino-host/AppBar.h"

namespace {

// The band of that height along the edge of the rectangle.
RECT Band(RECT rect, UINT edge, int height) {
    if (edge == ABE_BOTTOM)
        rect.top = rect.bottom - height;
    else
        rect.bottom = rect.top + height;
    return rect;
}

}  // namespace

APPBARDATA AppBar::Data() const {
    APPBARDATA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uCallbackMessage = CallbackMessage;
    return data;
}

std::optional<RECT> AppBar::Claim(HWND window, UINT edge, const RECT& monitor, int height) {
    if (window_ != window) {
        Remove();
        window_ = window;
        APPBARDATA data = Data();
        if (!SHAppBarMessage(ABM_NEW, &data)) {
            window_ = nullptr;
            return std::nullopt;
        }
    }
    // The shell moves the proposed band clear of the other bars; its height
    // on the chosen edge is the strip's again before it is set.
    APPBARDATA data = Data();
    data.uEdge = edge;
    data.rc = Band(monitor, edge, height);
    SHAppBarMessage(ABM_QUERYPOS, &data);
    data.rc = Band(data.rc, edge, height);
    SHAppBarMessage(ABM_SETPOS, &data);
    return data.rc;
}

void AppBar::Remove() {
    if (window_ == nullptr) return;
    APPBARDATA data = Data();
    SHAppBarMessage(ABM_REMOVE, &data);
    window_ = nullptr;
}

void AppBar::Activated() const {
    if (window_ == nullptr) return;
    APPBARDATA data = Data();
    SHAppBarMessage(ABM_ACTIVATE, &data);
}

void AppBar::Moved() const {
    if (window_ == nullptr) return;
    APPBARDATA data = Data();
    SHAppBarMessage(ABM_WINDOWPOSCHANGED, &data);
}
