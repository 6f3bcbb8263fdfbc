/*
 * Finds the DPI of windows and drawing targets and scales lengths by it. Newer user32 calls are
 * looked up by name, and a null pointer leads to an older way. DPI values read from the system
 * pass one range check before use.
 */
#include "platform/DisplayDpi.h"
#include "platform/WindowDc.h"

namespace {

template <class Function>
Function User32Function(const char* name) {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

// Accepts 24 to 2304; anything else, such as 0, becomes 96.
int Sane(int dpi) { return dpi >= 24 && dpi <= 24 * DisplayDpi::Base ? dpi : DisplayDpi::Base; }

}  // namespace

namespace DisplayDpi {

int Scale(int pixels, int dpi) {
    const int scaled = MulDiv(pixels, Sane(dpi), Base);
    // A 1 pixel line at 24 DPI rounds to 0 and would vanish, so it becomes 1; zero and negative
    // lengths stay as scaled.
    return pixels > 0 && scaled < 1 ? 1 : scaled;
}

int OfWindow(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto forWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (window != nullptr && forWindow != nullptr) {
        if (const UINT dpi = forWindow(window); dpi != 0) return Sane(static_cast<int>(dpi));
    }
    const WindowDc screen(nullptr);
    return Sane(screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : Base);
}

int OfTarget(HDC dc) {
    if (dc == nullptr) return Base;
    const DWORD kind = GetObjectType(dc);
    if (kind == OBJ_DC) {
        // A memory context has another object type and skips this; a context without a window
        // falls through to its own LOGPIXELSY.
        if (const HWND window = WindowFromDC(dc)) return OfWindow(window);
    }
    return Sane(GetDeviceCaps(dc, LOGPIXELSY));
}

bool BecomePerMonitorAware() {
    using SetContextFunction = BOOL(WINAPI*)(HANDLE);
    if (const auto setContext = User32Function<SetContextFunction>("SetProcessDpiAwarenessContext")) {
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) return true;
        // Reached when the call exists but the system refuses the V2 context.
        if (setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3)))) return true;
    }
    using SetAwareFunction = BOOL(WINAPI*)();
    const auto setAware = User32Function<SetAwareFunction>("SetProcessDPIAware");
    return setAware != nullptr && setAware() != FALSE;
}

}  // namespace DisplayDpi
