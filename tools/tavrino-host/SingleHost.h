#pragma once
#include "platform/UniqueHandle.h"
#include <windows.h>
#include <string>
#include <vector>

// One host per settings file: a second host with the same file would save
// its own, older settings over whatever the first one saved, at whichever
// exit comes last. The first host holds a named mutex for each name of its
// file and marks its window; a later start finds that window and brings it
// forward instead. A settings file that does not exist is made, empty, to
// know it by, and goes again at the end if it is still empty.
class SingleHost {
public:
    explicit SingleHost(const std::wstring& settingsPath);
    SingleHost(const SingleHost&) = delete;
    SingleHost& operator=(const SingleHost&) = delete;
    ~SingleHost();

    // True for the first host of this settings file.
    bool First() const { return first_; }
    // Marks the first host's window, for later starts to find.
    void Mark(HWND window);
    // The window of the host that runs with this settings file, if any.
    HWND Other() const;

private:
    // One named mutex for each name the file is known by; the window is
    // marked with each of them too.
    struct Held {
        std::wstring key;
        UniqueHandle mutex;
    };
    std::wstring path_;
    std::vector<Held> held_;
    HWND marked_ = nullptr;
    bool first_ = true;
};
