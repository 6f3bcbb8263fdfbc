#include "tests/options/OwnDesktop.h"
#include <string>

HDESK OwnDesktop::Handle() {
    static const OwnedHandle<DesktopTraits> desktop(
        CreateDesktopW((L"TavrinoTests" + std::to_wstring(GetCurrentProcessId())).c_str(), nullptr, nullptr, 0,
                       GENERIC_ALL, nullptr));
    return desktop.Get();
}

bool OwnDesktop::Join() {
    return Handle() != nullptr && SetThreadDesktop(Handle()) != FALSE;
}

namespace {
// The main thread moves before the tests make any window.
const bool joined = OwnDesktop::Join();
}  // namespace
