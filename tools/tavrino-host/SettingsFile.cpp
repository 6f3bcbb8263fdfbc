/*
 * Finds, reads and saves the host's settings file, and remembers when the file on disk must not be
 * touched. Read() turns the bytes into settings or, where they do not decode, moves the file to a
 * free name beside it. A failure to open, read or move it sets protected_, which Write() looks at
 * before anything else. So one object has to serve both, with Read() called before Write(), or a
 * file that could not be read would be replaced.
 */
#include "tools/tavrino-host/SettingsFile.h"
#include "kit/TaskMemory.h"
#include "platform/UniqueHandle.h"
#include "tools/tavrino-host/WholeFile.h"
#include <shlobj.h>
#include <algorithm>
#include <windows.h>

namespace {

using WholeFile::SystemMessage;

// A settings file is a few kilobytes; anything far larger is not one.
constexpr LONGLONG LargestSettingsFile = 16 * 1024 * 1024;

// "C:\a\b.settings" gives "C:\a"; a bare file name gives an empty string, which Write() takes to
// mean that there is no folder to make.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

std::wstring SettingsFile::DefaultPath(std::wstring& error) {
    TaskMemory<wchar_t> folder;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, folder.Put());
    std::wstring path;
    if (SUCCEEDED(result) && folder) path = std::wstring(folder.Get()) + L"\\Tavrino\\Tavrino.settings";
    if (path.empty()) error = L"the application data folder is not known; the settings will not be kept";
    return path;
}

std::wstring SettingsFile::KeptAsideName(const std::wstring& path, int attempt) {
    return path + L".unreadable" + (attempt <= 1 ? std::wstring() : L"-" + std::to_wstring(attempt));
}

SettingsFile::ReadResult SettingsFile::Read() {
    ReadResult read;
    // Others may read the file meanwhile but not write, delete or rename it, so the size taken
    // below still holds when the bytes are read.
    UniqueHandle file(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD code = GetLastError();
        // No file or no folder yet is the ordinary first start: no message, and protected_ stays
        // clear so that Write() may make both.
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return read;
        protected_ = true;
        read.Result = Outcome::Unreadable;
        read.Message = L"could not read the settings file " + path_ + L": " + SystemMessage(code) +
                       L"; the gadget starts from its defaults, and the file is left as it is";
        return read;
    }
    LARGE_INTEGER size{};
    std::vector<unsigned char> bytes;
    bool complete = GetFileSizeEx(file.Get(), &size) != 0;
    if (complete && size.QuadPart <= LargestSettingsFile) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // A read that succeeds with fewer bytes than the size counts as incomplete, so that part
        // of a file is not taken for the whole.
        complete = bytes.empty() || (ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                                     got == bytes.size());
    } else if (complete) {
        bytes.clear();  // far too large to be settings: kept aside unread
    }
    if (!complete) {
        const DWORD code = GetLastError();
        protected_ = true;
        read.Result = Outcome::Unreadable;
        read.Message = L"could not read the settings file " + path_ + L": " + SystemMessage(code) +
                       L"; the gadget starts from its defaults, and the file is left as it is";
        return read;
    }
    // Closed before the move below: this handle does not share delete access, so MoveFileExW would
    // fail on a file we still hold open ourselves.
    file.Reset();
    // An empty file is one that a host made to know it by: new settings.
    if (bytes.empty()) return read;
    if (auto settings = DecodeHostSettings(bytes)) {
        read.Result = Outcome::Loaded;
        read.Settings = std::move(*settings);
        return read;
    }
    // Not settings: moved out of the way, never deleted or written over.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::wstring aside = KeptAsideName(path_, attempt);
        // Without MOVEFILE_REPLACE_EXISTING a taken name makes the move fail, so a file kept aside
        // earlier survives; if ".unreadable" is taken, the next turn tries ".unreadable-2".
        if (MoveFileExW(path_.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
            read.Result = Outcome::KeptAside;
            read.KeptAsideAs = aside;
            read.Message = L"the settings file " + path_ + L" holds no settings that can be read; it is kept as " +
                           aside + L" and the gadget starts from its defaults";
            return read;
        }
        const DWORD code = GetLastError();
        // Only a taken name leads to another attempt; other errors end the search and protect the
        // file where it is.
        if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) continue;
        protected_ = true;
        read.Result = Outcome::Unreadable;
        read.Message = L"the settings file " + path_ + L" holds no settings that can be read, and it could not be kept aside: " +
                       SystemMessage(code) + L"; the gadget starts from its defaults, and the file is left as it is";
        return read;
    }
    protected_ = true;
    read.Result = Outcome::Unreadable;
    read.Message = L"the settings file " + path_ + L" holds no settings that can be read, and there is no free name to keep it aside; it is left as it is";
    return read;
}

bool SettingsFile::Write(const HostSettings& settings, std::wstring& error) {
    // Nothing in this class clears protected_, so after one such failure in Read() this object
    // refuses every save.
    if (protected_) {
        error = L"the settings were not saved: " + path_ + L" could not be read, and is not written over";
        return false;
    }
    const auto fail = [&](DWORD code, const std::wstring& step) {
        error = L"could not save the settings to " + path_ + L": " + step + L": " + SystemMessage(code);
        return false;
    };
    const std::wstring folder = FolderOf(path_);
    if (!folder.empty()) {
        // Makes missing parent folders too, and returns its error code directly, so a folder that
        // is already there has to be let through by its code.
        const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
        if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
            return fail(static_cast<DWORD>(made), L"the folder " + folder + L" cannot be made");
    }
    const std::vector<unsigned char> bytes = EncodeHostSettings(settings);
    // Beside the old file first (NewFileName()), then in its place.
    std::wstring step;
    // Replace() gives its reason as text, not as a code, so the message is put together here and
    // not by fail.
    if (!WholeFile::Replace(path_, bytes.data(), bytes.size(), step)) {
        error = L"could not save the settings to " + path_ + L": " + step;
        return false;
    }
    return true;
}
