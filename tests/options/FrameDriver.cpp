#include "tests/options/FrameDriver.h"
#include "tests/options/OwnDesktop.h"
#include "tests/support/TimeBudget.h"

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
        OwnDesktop::Join();
        if (!frameShown_.Wait(TimeBudget::Arrival())) {
            succeeded_ = false;
            return;
        }
        // The frame has only been activated: let its thread finish showing it.
        if (Sync()) script_(*this);
        // A script that lost its way, or a frame that would not close, leaves
        // no frame for the test to hang in.
        if (!frameGone_.Wait(TimeBudget::Arrival())) {
            succeeded_ = false;
            PostMessageW(frame_, WM_COMMAND, IDCANCEL, 0);
        }
    });
}

FrameDriver::~FrameDriver() {
    frameGone_.Set();
    if (thread_.joinable()) thread_.join();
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
