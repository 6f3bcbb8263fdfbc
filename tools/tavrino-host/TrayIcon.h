#pragma once
#include <windows.h>
#include <string>

// The host's icon in the notification area while the strip is hidden. The
// shell tells the window of the user's clicks on it with the callback
// message (lParam: the mouse message), and an icon the shell lost with its
// taskbar is added again when the taskbar comes back (Restore).
class TrayIcon {
public:
    static constexpr UINT CallbackMessage = WM_APP + 0x31;

    TrayIcon() = default;
    ~TrayIcon() { Remove(); }
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // False when the shell has no notification area to take it.
    bool Add(HWND window, HICON icon, const std::wstring& tip);
    void Remove();
    // After the taskbar was made again: the icon shown again, if it was.
    void Restore();
    bool Shown() const { return shown_; }

    // The message the shell broadcasts when it makes its taskbar anew.
    static UINT TaskbarCreatedMessage();

private:
    bool Notify(DWORD action);

    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    std::wstring tip_;
    bool shown_ = false;
};
