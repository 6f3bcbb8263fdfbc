#pragma once
#include "kit/ComPtr.h"
#include "tools/tavrino-host/HostHandles.h"
#include <olectl.h>
#include <functional>
#include <string>

// A picture like a gadget's: a bitmap of that size and colour, owned by the picture.
ComPtr<IPicture> SolidPicture(int width, int height, COLORREF color);

// A folder of its own under the temporary folder, removed with all it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::wstring& Path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);

// Runs action once for the first dialog of this thread with that caption
// while it is being activated (a modal box shown by the code under test).
class DialogWatch {
public:
    DialogWatch(std::wstring caption, std::function<void(HWND)> action);
    ~DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;
    bool Seen() const { return seen_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    std::wstring caption_;
    std::function<void(HWND)> action_;
    HHOOK hook_ = nullptr;
    bool seen_ = false;
};
