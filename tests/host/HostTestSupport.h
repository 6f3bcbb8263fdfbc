#pragma once
#include "kit/ComPtr.h"
#include "platform/GdiObjectHandle.h"
#include "tools/tavrino-host/HostHandles.h"
#include <olectl.h>
#include <string>
#include <vector>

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

// The user's feed cache in a folder of the test's own while it lives, as
// the environment names it for the controls (and the host programs) made meanwhile.
class OwnFeedCache {
public:
    OwnFeedCache();
    ~OwnFeedCache();
    OwnFeedCache(const OwnFeedCache&) = delete;
    OwnFeedCache& operator=(const OwnFeedCache&) = delete;
    const std::wstring& Folder() const { return folder_.Path(); }

private:
    ScratchFolder folder_;
    std::wstring before_;
    bool had_ = false;
};

// A host window that closed left its quit notice on this thread: the next
// test's modal loops (menu, frame) would take it as the program's end.
void ForgetQuitNotice();

// Other spellings of a full path that the platform resolves to the same
// file: through Wine's drive Z: (the whole Unix tree, only under Wine), the
// \\?\ and \\.\ forms, with "." and ".." in its folder, in lower case.
std::vector<std::wstring> OtherSpellings(const std::wstring& path);

std::string ReadBytes(const std::wstring& path);
void WriteBytes(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
