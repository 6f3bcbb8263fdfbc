// host-window-probe: the installer tests' view of running hosts, through the
// window every host has.
//   count              prints how many host windows there are
//   wait-shown         exits 0 once one is there, 1 when none came in time
//   stubborn           runs a window of the host's class that ignores WM_CLOSE,
//                      until `release` is run
//   release            ends the stubborn window's program
#include "platform/UniqueHandle.h"
#include "platform/WindowHandle.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TimeBudget.h"
#include <windows.h>
#include <cstdio>
#include <cwchar>

namespace {

constexpr wchar_t HostWindowClass[] = L"TavrinoHostWindow";
constexpr wchar_t ReleaseEvent[] = L"Local\\TavrinoHostWindowProbe.Release";

int CountHostWindows() {
    int count = 0;
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, HostWindowClass, nullptr)) != nullptr) ++count;
    return count;
}

LRESULT CALLBACK StubbornProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

int RunStubborn() {
    const UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, ReleaseEvent));
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StubbornProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = HostWindowClass;
    if (!release || !RegisterClassW(&windowClass)) return 1;
    const WindowHandle window(CreateWindowExW(0, HostWindowClass, L"Tavrino", WS_POPUP, 0, 0, 80, 16, nullptr,
                                              nullptr, windowClass.hInstance, nullptr));
    if (!window) return 1;
    const HANDLE released = release.Get();
    for (;;) {
        const DWORD woken = MsgWaitForMultipleObjects(1, &released, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    return 0;
}

int Release() {
    const UniqueHandle release(OpenEventW(EVENT_MODIFY_STATE, FALSE, ReleaseEvent));
    if (!release) return 1;
    SetEvent(release.Get());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wcscmp(argv[1], L"count") == 0) {
        std::printf("%d\n", CountHostWindows());
        return 0;
    }
    if (argc == 2 && std::wcscmp(argv[1], L"wait-shown") == 0)
        return PollUntil([] { return CountHostWindows() > 0; }, TimeBudget::Scaled(30000)) ? 0 : 1;
    if (argc == 2 && std::wcscmp(argv[1], L"stubborn") == 0) return RunStubborn();
    if (argc == 2 && std::wcscmp(argv[1], L"release") == 0) return Release();
    std::fputs("usage: host-window-probe count|wait-shown|stubborn|release\n", stderr);
    return 2;
}
