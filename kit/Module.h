#pragma once
#include <windows.h>
#include <string>

// Module-wide state of the COM server: the lock count that decides when the
// host may unload the module, and the critical section that serialises the
// making of class objects. Safe for several apartments at once.
class Module {
public:
    Module() = delete;

    // False when the module state could not be set up; the module must then not load.
    static bool Initialize();

    static LONG Lock();
    static LONG Unlock();
    static LONG LockCount();

    // The module this code was linked into (the DLL, or a test program).
    static HMODULE Instance();
    // The module's full path; fails with the result for an insufficient buffer
    // when the path has MAX_PATH characters or more.
    static HRESULT FileName(std::wstring& path);

    // Holds the module's critical section for its life.
    class Guard {
    public:
        Guard();
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    };
};
