#include "kit/PropertyFrame.h"
#include "tools/tavrino-host/HostApplication.h"
#include "platform/DisplayDpi.h"
#include "platform/WideText.h"
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Libraries are found in the system folder and by full path only, never
    // in the folder the program was started from.
    SetDllDirectoryW(L"");
    // The strip, its text and its parts follow each monitor's DPI.
    DisplayDpi::BecomePerMonitorAware();
    // The options page uses the common controls (its slider among them),
    // whose classes Windows registers only when asked.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::u16string> arguments;
    for (int i = 1; words && i < count; ++i) arguments.emplace_back(AsUtf16(std::wstring_view(words[i])));
    LocalFree(words);
    return RunHost(arguments, ShowPropertyFrame);
}
