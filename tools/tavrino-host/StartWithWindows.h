#pragma once
#include <string>

// "Start with Windows": the current user's Run value "Tavrino" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, whose data is the
// quoted full path of the running host program (the installer writes the
// same). Only the current user's key is read or written.
class StartWithWindows {
public:
    static constexpr wchar_t RunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    static constexpr wchar_t ValueName[] = L"Tavrino";

    // Whether the value is there (whoever wrote it).
    static bool IsOn();
    // Writes the value with this program's command, or removes it; false, with
    // the system's error, when the registry refused.
    static bool Set(bool on, long& error);
    // The quoted full path of this program.
    static std::wstring Command();
};
