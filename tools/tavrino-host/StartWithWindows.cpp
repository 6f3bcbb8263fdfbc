/*
 * Looks up, writes and removes one value in the current user's list of programs that Windows
 * starts at sign-in. Set() writes what Command() returns, and hands back the system's error code.
 */
#include "tools/tavrino-host/StartWithWindows.h"
#include "platform/RegistryKeyHandle.h"
#include <windows.h>

bool StartWithWindows::IsOn() {
    // The null buffers ask only whether the value exists as one of these two string types.
    // RRF_RT_REG_EXPAND_SZ needs RRF_NOEXPAND beside it, or the call fails.
    return RegGetValueW(HKEY_CURRENT_USER, RunKey, ValueName, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                        nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::wstring StartWithWindows::Command() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that was cut off returns the full buffer size, so only a smaller length is a
        // whole path; the buffer grows 260, 520, 1040.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return L"\"" + path + L"\"";
}

bool StartWithWindows::Set(bool on, long& error) {
    HKEY opened = nullptr;
    error = RegCreateKeyExW(HKEY_CURRENT_USER, RunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr);
    if (error != ERROR_SUCCESS) return false;
    const RegistryKeyHandle key(opened);
    if (on) {
        const std::wstring command = Command();
        error = command.empty() ? long(GetLastError())
                                : RegSetValueExW(key.Get(), ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                                 static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    } else {
        error = RegDeleteValueW(key.Get(), ValueName);
        // Removing a value that is not there counts as done.
        if (error == ERROR_FILE_NOT_FOUND) error = ERROR_SUCCESS;
    }
    return error == ERROR_SUCCESS;
}
