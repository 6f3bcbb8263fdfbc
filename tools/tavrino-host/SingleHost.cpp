#include "tools/tavrino-host/SingleHost.h"
#include "tools/tavrino-host/HostSettings.h"
#include "tools/tavrino-host/HostWindow.h"

namespace {

// The same file, however it was named: the full path, in one case.
std::wstring CanonicalPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length && length < full.size() ? length : 0);
    if (full.empty()) full = path;
    CharUpperBuffW(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

}  // namespace

SingleHost::SingleHost(const std::wstring& settingsPath) {
    const std::wstring canonical = CanonicalPath(settingsPath);
    const uint32_t hash = Crc32(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(canonical.data()),
                                                               canonical.size() * sizeof(wchar_t)));
    wchar_t text[16];
    wsprintfW(text, L"%08lX", static_cast<unsigned long>(hash));
    key_ = std::wstring(L"TavrinoHost.") + text;
    mutex_.Reset(CreateMutexW(nullptr, TRUE, (L"Local\\" + key_).c_str()));
    first_ = !mutex_ || GetLastError() != ERROR_ALREADY_EXISTS;
}

SingleHost::~SingleHost() {
    if (marked_ && IsWindow(marked_)) RemovePropW(marked_, key_.c_str());
    if (mutex_ && first_) ReleaseMutex(mutex_.Get());
}

void SingleHost::Mark(HWND window) {
    if (window && SetPropW(window, key_.c_str(), reinterpret_cast<HANDLE>(1))) marked_ = window;
}

HWND SingleHost::Other() const {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, HostWindow::ClassName, nullptr)) != nullptr)
        if (found != marked_ && GetPropW(found, key_.c_str())) return found;
    return nullptr;
}
