/*
 * Shows one icon in the notification area and keeps its window, image and tip, so that Restore()
 * can add the same icon again.
 */
#include "tools/tavrino-host/TrayIcon.h"
#include <shellapi.h>

namespace {

constexpr UINT IconId = 1;

}  // namespace

UINT TrayIcon::TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

// The shell knows the icon by window_ and IconId together, so both must match those of the add
// when it is deleted.
bool TrayIcon::Notify(DWORD action) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window_;
    data.uID = IconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = icon_;
    // The tip holds at most 127 characters and its end.
    wcsncpy_s(data.szTip, tip_.c_str(), _TRUNCATE);
    return Shell_NotifyIconW(action, &data) != FALSE;
}

bool TrayIcon::Add(HWND window, HICON icon, const std::wstring& tip) {
    // Goes first, while window_ still names the old icon's window.
    Remove();
    window_ = window;
    icon_ = icon;
    tip_ = tip;
    shown_ = Notify(NIM_ADD);
    return shown_;
}

void TrayIcon::Remove() {
    if (shown_) Notify(NIM_DELETE);
    shown_ = false;
}

void TrayIcon::Restore() {
    if (shown_) shown_ = Notify(NIM_ADD);
}
