#pragma once
#include "platform/OwnedHandle.h"
#include <windows.h>
#include <functional>
#include <string>

struct HookTraits {
    using Handle = HHOOK;
    static HHOOK Invalid() { return nullptr; }
    static bool Valid(HHOOK hook) { return hook != nullptr; }
    static void Close(HHOOK hook) { UnhookWindowsHookEx(hook); }
};

// Sees every dialog window (a message box, a property frame) as it becomes
// active on the calling thread, through a WH_CBT hook, and hands it to a
// callback on that thread, before the dialog takes its first input.
class DialogWatcher {
public:
    using Callback = std::function<void(HWND dialog)>;

    explicit DialogWatcher(Callback callback);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;

    static std::wstring Text(HWND window);

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    Callback callback_;
    DialogWatcher* previous_;
    OwnedHandle<HookTraits> hook_;
};

// What a test reads of a message box before closing it with OK.
struct SeenMessageBox {
    std::wstring Text;
    std::wstring Caption;
    HWND Owner = nullptr;
    bool OkOnly = false;
};

// Reads every message box the calling thread shows and closes it with OK.
class MessageBoxReader {
public:
    std::vector<SeenMessageBox> Seen;

private:
    DialogWatcher watcher_{[this](HWND box) {
        // A button the box does not offer is missing or hidden.
        auto offers = [box](int id) {
            const HWND button = GetDlgItem(box, id);
            return button != nullptr && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE) != 0;
        };
        bool others = false;
        for (int id = IDCANCEL; id <= IDCONTINUE; ++id) others = others || offers(id);
        Seen.push_back({DialogWatcher::Text(GetDlgItem(box, 0xFFFF)), DialogWatcher::Text(box),
                        GetWindow(box, GW_OWNER), offers(IDOK) && !others});
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }};
};
