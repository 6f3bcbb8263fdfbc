#include "tools/tavrino-host/SingleHost.h"
#include "tools/tavrino-host/HostSettings.h"
#include "tools/tavrino-host/HostWindow.h"
#include <shlobj.h>
#include <vector>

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

// The names of one settings file, however a path spells it: the file's own
// path as the platform resolves it (another drive or share that reaches it,
// the \\?\ and \\.\ forms, dots, case, its short name, symbolic links and
// junctions on the way), and its identity on its volume, which a hard link
// shares (a save replaces the file, so that identity holds until the first
// save; the resolved path holds for good). A file that does not exist yet
// is made, empty (which the host reads as new settings), with its folder, so
// that it has both. Only when it can be neither opened nor made does the
// full path in one case stand for it.
std::vector<std::wstring> FileIdentities(const std::wstring& path) {
    const std::wstring full = FullPath(path);
    const auto open = [&](DWORD disposition) {
        return UniqueHandle(CreateFileW(full.c_str(), disposition == OPEN_EXISTING ? FILE_READ_ATTRIBUTES : GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    UniqueHandle opened = open(OPEN_EXISTING);
    if (!opened) {
        if (const size_t slash = full.find_last_of(L'\\'); slash != std::wstring::npos && slash > 2)
            SHCreateDirectoryExW(nullptr, full.substr(0, slash).c_str(), nullptr);
        // Of two hosts that make it at once, one makes it and the other opens it.
        opened = open(OPEN_ALWAYS);
    }
    if (!opened) return {InOneCase(full)};
    std::vector<std::wstring> identities;
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(opened.Get(), resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    if (length >= resolved.size()) {
        resolved.resize(length + 1);
        length = GetFinalPathNameByHandleW(opened.Get(), resolved.data(), static_cast<DWORD>(resolved.size()), 0);
    }
    identities.push_back(InOneCase(length && length < resolved.size() ? resolved.substr(0, length) : full));
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(opened.Get(), &information)) {
        wchar_t identity[32];
        wsprintfW(identity, L"%08lX.%08lX%08lX", static_cast<unsigned long>(information.dwVolumeSerialNumber),
                  static_cast<unsigned long>(information.nFileIndexHigh),
                  static_cast<unsigned long>(information.nFileIndexLow));
        identities.push_back(identity);
    }
    return identities;
}

}  // namespace

SingleHost::SingleHost(const std::wstring& settingsPath) : path_(FullPath(settingsPath)) {
    for (const std::wstring& identity : FileIdentities(settingsPath)) {
        const uint32_t hash = Crc32(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(identity.data()),
                                                                   identity.size() * sizeof(wchar_t)));
        wchar_t text[16];
        wsprintfW(text, L"%08lX", static_cast<unsigned long>(hash));
        const std::wstring key = std::wstring(L"TavrinoHost.") + text;
        UniqueHandle mutex(CreateMutexW(nullptr, TRUE, (L"Local\\" + key).c_str()));
        if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) first_ = false;
        held_.push_back({key, std::move(mutex)});
    }
}

SingleHost::~SingleHost() {
    // A file still empty holds nothing of the user's (the one made to know it
    // by, when nothing was saved): it goes, so that no file stays behind.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (first_ && GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0)
        DeleteFileW(path_.c_str());
    for (const Held& held : held_) {
        if (marked_ && IsWindow(marked_)) RemovePropW(marked_, held.key.c_str());
        if (held.mutex && first_) ReleaseMutex(held.mutex.Get());
    }
}

void SingleHost::Mark(HWND window) {
    if (!window) return;
    for (const Held& held : held_)
        if (SetPropW(window, held.key.c_str(), reinterpret_cast<HANDLE>(1))) marked_ = window;
}

HWND SingleHost::Other() const {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, HostWindow::ClassName, nullptr)) != nullptr)
        for (const Held& held : held_)
            if (found != marked_ && GetPropW(found, held.key.c_str())) return found;
    return nullptr;
}
