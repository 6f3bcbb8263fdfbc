#pragma once
#include <windows.h>
#include <shellapi.h>
#include <optional>

// A docked strip as the shell's application bar: registered with the shell,
// it claims a band along the top or bottom edge of its monitor, which the
// shell keeps out of the work area, so that maximised windows stay clear of
// it. The shell places the band clear of other bars on that edge (the
// taskbar), and tells the window through its procedure, with the callback
// message, when the bars moved (ABN_POSCHANGED: claim again) or a
// full-screen application opened or closed (ABN_FULLSCREENAPP).
class AppBar {
public:
    static constexpr UINT CallbackMessage = WM_APP + 0x32;

    AppBar() = default;
    ~AppBar() { Remove(); }
    AppBar(const AppBar&) = delete;
    AppBar& operator=(const AppBar&) = delete;

    // Registers the window, unless it is already, and claims a band of that
    // height along the edge (ABE_TOP or ABE_BOTTOM) of the monitor; the band
    // the shell granted, or none when the shell keeps no bars.
    std::optional<RECT> Claim(HWND window, UINT edge, const RECT& monitor, int height);
    // The band given back, the window an ordinary one again.
    void Remove();
    bool Registered() const { return window_ != nullptr; }
    // What the shell asks of a bar's window as it is activated and as it moves.
    void Activated() const;
    void Moved() const;

private:
    APPBARDATA Data() const;

    HWND window_ = nullptr;
};
