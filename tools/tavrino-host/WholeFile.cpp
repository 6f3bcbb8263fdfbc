/*
 * Reads and replaces files in one piece and words the system's errors for messages. Replace writes
 * the new bytes to a ".new" file through WriteAll, flushes and closes it, and only then renames it
 * over the path. Each failure is turned into text by SystemMessage straight away, before any
 * cleanup call can change the last error.
 */
#include "tools/tavrino-host/WholeFile.h"
#include "platform/UniqueHandle.h"
#include <algorithm>

namespace WholeFile {

std::wstring SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and writes its address into the pointer,
    // hence the cast and the LocalFree. IGNORE_INSERTS is needed because no arguments are passed
    // for placeholders.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // Line ends and full stops are cut so the text fits inside a sentence: "Access is denied
    // (error 5)". A code without text leaves just "(error N)".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    return message + (message.empty() ? L"" : L" ") + L"(error " + std::to_wstring(code) + L")";
}

bool Read(const std::wstring& path, size_t largest, std::vector<unsigned char>& bytes, std::wstring& error) {
    bytes.clear();
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size)) {
        error = SystemMessage(GetLastError());
        return false;
    }
    // Checked before allocating. The caller's limit must stay below 4 GiB, since the size goes to
    // a single ReadFile as a DWORD.
    if (static_cast<unsigned long long>(size.QuadPart) > largest) {
        error = L"it is larger than " + std::to_wstring(largest / (1024 * 1024)) + L" MiB";
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    // An empty file succeeds with no bytes; a failed or short read clears the buffer, so no
    // partial contents reach the caller.
    if (!bytes.empty() &&
        (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())) {
        error = SystemMessage(GetLastError());
        bytes.clear();
        return false;
    }
    return true;
}

bool WriteAll(HANDLE file, const unsigned char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
        // A short write just moves done forward and the loop goes on; a write of zero bytes counts
        // as failure, or the loop could spin forever.
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

bool Replace(const std::wstring& path, const unsigned char* bytes, size_t size, std::wstring& error) {
    const std::wstring fresh = path + L".new";
    {
        // CREATE_ALWAYS empties a ".new" file left by an interrupted save. The inner block closes
        // this unshared handle before the move, which would otherwise fail.
        UniqueHandle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            error = L"the new file cannot be made: " + SystemMessage(GetLastError());
            return false;
        }
        // Flushing first puts the contents on disk before the rename makes them the real file.
        if (!WriteAll(file.Get(), bytes, size) || !FlushFileBuffers(file.Get())) {
            error = L"the new file cannot be written: " + SystemMessage(GetLastError());
            // The handle shares nothing, so it must be closed before the file can be deleted.
            file.Reset();
            DeleteFileW(fresh.c_str());
            return false;
        }
    }
    if (!MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = L"the new file cannot take the old one's place: " + SystemMessage(GetLastError());
        DeleteFileW(fresh.c_str());
        return false;
    }
    return true;
}

}  // namespace WholeFile
