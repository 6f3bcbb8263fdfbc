#pragma once
#include <windows.h>

// The screen's DPI as Wine reads it when a program starts (LogPixels), set
// for the programs started while it lives and put back after.
class ScreenDpiSetting {
public:
    explicit ScreenDpiSetting(DWORD dpi);
    ~ScreenDpiSetting();
    ScreenDpiSetting(const ScreenDpiSetting&) = delete;
    ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;

private:
    struct Place {
        HKEY root;
        const wchar_t* key;
        bool had = false;
        DWORD before = 0;
    };
    Place places_[2] = {{HKEY_CURRENT_USER, L"Control Panel\\Desktop"},
                        {HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts"}};
};
