#include "tools/tavrino-host/SingleHost.h"
#include "tools/tavrino-host/HostSettings.h"
#include "tools/tavrino-host/HostWindow.h"
#include <shlobj.h>

namespace {

std::wstring FullPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    full.resize(length && length < full.size() ? length : 0);
    return full.empty() ? path : full;
}

std::wstring InOneCase(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// The same file, however its path is spelt (another drive or share that
// reaches the same folder, the \\?\ and \\.\ forms, dots, case): the
// identity of the folder that holds it, its volume's serial number and its
// file index, with the file's name in one case. The folder rather than the
// file, because the file may not exist yet when two hosts start; the folder
// is made here if it is missing, as the first save would make it. Without a
// folder to open, the full path in one case stands for the file.
std::wstring FileIdentity(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    const size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0 || slash + 1 == full.size()) return InOneCase(full);
    const std::wstring folder = full.substr(0, slash);
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    UniqueHandle opened(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!opened || !GetFileInformationByHandle(opened.Get(), &information)) return InOneCase(full);
    wchar_t identity[32];
    wsprintfW(identity, L"%08lX.%08lX%08lX\\", static_cast<unsigned long>(information.dwVolumeSerialNumber),
              static_cast<unsigned long>(information.nFileIndexHigh), static_cast<unsigned long>(information.nFileIndexLow));
    return identity + InOneCase(full.substr(slash + 1));
}

}  // namespace

SingleHost::SingleHost(const std::wstring& settingsPath) {
    const std::wstring canonical = FileIdentity(settingsPath);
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
