#include "tests/options/FrameDriver.h"
#include "tests/support/TimeBudget.h"
#include <cstdio>

FrameDriver::FrameDriver(Script script)
    : script_(std::move(script)),
      frameThread_(GetCurrentThreadId()),
      watcher_([this](HWND dialog) {
          if (frame_ == nullptr) {
              frame_ = dialog;
              frameShown_.Set();
          }
      }) {
    notices_.OnMessage = [this](UINT message) {
        if (message == Marker) marker_.Set();
    };
    thread_ = std::thread([this] {
        // The frame's own desktop, whichever it is: windows on another one
        // show a driver no text and no children.
        SetThreadDesktop(GetThreadDesktop(frameThread_));
        if (!frameShown_.Wait(TimeBudget::Arrival())) {
            succeeded_ = false;
            return;
        }
        // The frame has only been activated: let its thread finish showing
        // it, its caption set and its page shown, before the person acts.
        const ULONGLONG deadline = GetTickCount64() + TimeBudget::Arrival();
        bool ready = false;
        while (!ready && Sync() && GetTickCount64() < deadline) ready = Ready();
        if (ready) {
            script_(*this);
        } else {
            succeeded_ = false;
            Describe();
        }
        // A script that lost its way, or a frame that would not close, leaves
        // no frame for the test to hang in.
        if (!frameGone_.Wait(TimeBudget::Arrival())) {
            succeeded_ = false;
            PostMessageW(frame_, WM_COMMAND, IDCANCEL, 0);
        }
    });
}

FrameDriver::~FrameDriver() {
    Finish();
}

void FrameDriver::Finish() {
    frameGone_.Set();
    if (thread_.joinable()) thread_.join();
}

bool FrameDriver::Succeeded() {
    Finish();
    return succeeded_;
}

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK Inspect(HWND child, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

}  // namespace

namespace {

BOOL CALLBACK FindShownPage(HWND child, LPARAM found) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (std::wstring(name) != L"#32770" || !IsWindowVisible(child)) return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

}  // namespace

void FrameDriver::Describe() const {
    wchar_t name[32] = L"";
    GetClassNameW(frame_, name, 32);
    bool pageShown = false;
    EnumChildWindows(frame_, FindShownPage, reinterpret_cast<LPARAM>(&pageShown));
    fwprintf(stderr, L"frame driver: %p of class %ls, caption \"%ls\", visible %d, a page shown %d, desktop %p of %p\n",
             static_cast<void*>(frame_), name, DialogWatcher::Text(frame_).c_str(), IsWindowVisible(frame_),
             pageShown, static_cast<void*>(GetThreadDesktop(GetCurrentThreadId())),
             static_cast<void*>(GetThreadDesktop(frameThread_)));
}

bool FrameDriver::Ready() const {
    bool pageShown = false;
    EnumChildWindows(frame_, FindShownPage, reinterpret_cast<LPARAM>(&pageShown));
    return pageShown && GetWindowTextLengthW(frame_) > 0;
}

HWND FrameDriver::Control(int id) const {
    Search search{id, nullptr};
    EnumChildWindows(frame_, Inspect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void FrameDriver::Type(HWND window, const std::wstring& text) const {
    for (wchar_t character : text) PostMessageW(window, WM_CHAR, character, 1);
}

void FrameDriver::Key(HWND window, UINT key) const {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, LPARAM(0xC0000001));
}

void FrameDriver::Click(HWND window) const {
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
}

bool FrameDriver::Sync() {
    // Posted messages of one thread are handled in the order they were posted.
    PostMessageW(notices_.Handle(), Marker, 0, 0);
    if (marker_.Wait(TimeBudget::Arrival())) return true;
    succeeded_ = false;
    return false;
}

HWND FrameDriver::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(frameThread_, &info) ? info.hwndFocus : nullptr;
}
