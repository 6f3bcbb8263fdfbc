/*
 * Gives the host tests what they share: solid-colour pictures, folders that remove themselves,
 * whole-file reads and writes, a cleared quit message and alternative spellings of a path. Two of
 * the types undo in their destructor what their constructor did to the machine or the process.
 * OwnFeedCache builds on ScratchFolder: it points the TAVRINO_FEED_CACHE variable at such a folder
 * and puts the earlier value back before the folder goes. That variable belongs to the whole
 * process, so objects with overlapping lifetimes must end in reverse order.
 */
#include "tests/host/HostTestSupport.h"
#include <shellapi.h>
#include <filesystem>
#include <fstream>
#include <iterator>

ComPtr<IPicture> SolidPicture(int width, int height, COLORREF color) {
    WindowDc screen(nullptr);
    // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen.Get(), width, height);
    {
        MemoryDcHandle dc(CreateCompatibleDC(screen.Get()));
        SelectedObject selected(dc.Get(), bitmap);
        BrushHandle brush(CreateSolidBrush(color));
        const RECT all{0, 0, width, height};
        FillRect(dc.Get(), &all, brush.Get());
    }
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap;
    ComPtr<IPicture> picture;
    // TRUE hands the bitmap to the picture, which then deletes it; after a failure no picture owns
    // it, so it is deleted here.
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.PutVoid()))) DeleteObject(bitmap);
    return picture;
}

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static LONG counter = 0;
    // The process id keeps test programs that run side by side apart, the counter the folders
    // within one: process 1234 gets tavrino-host-1234-1, then tavrino-host-1234-2.
    path_ = std::wstring(temp) + L"tavrino-host-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(InterlockedIncrement(&counter));
    CreateDirectoryW(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // pFrom is a list that ends with two nulls: this one and the terminator that c_str() adds.
    std::wstring from = path_ + L'\0';
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
}

std::string ReadBytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void ForgetQuitNotice() {
    MSG message;
    // The filter takes out quit messages and leaves other posted messages in the queue.
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

namespace {

// The path as Wine's drive Z: (the whole Unix tree) reaches it, when the
// platform is Wine; empty elsewhere.
std::wstring ThroughUnixRoot(const std::wstring& path) {
    using UnixName = char* (*)(const wchar_t*);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    if (!name) return {};
    std::wstring result = L"Z:";
    for (const char* c = name; *c; ++c) result += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

}  // namespace

std::vector<std::wstring> OtherSpellings(const std::wstring& path) {
    std::vector<std::wstring> spellings;
    // Names that only an existing file has: its short name, a hard link, a
    // symbolic link on the way (the test prefix's link to its temporary folder).
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        wchar_t shortName[MAX_PATH];
        const DWORD length = GetShortPathNameW(path.c_str(), shortName, MAX_PATH);
        if (length && length < MAX_PATH && path != shortName) spellings.emplace_back(shortName, length);
        const std::wstring hard = path + L".hard";
        // A link left by an earlier call for the same path would make CreateHardLinkW fail.
        DeleteFileW(hard.c_str());
        if (CreateHardLinkW(hard.c_str(), path.c_str(), nullptr)) spellings.push_back(hard);
        wchar_t temp[MAX_PATH];
        const DWORD tempLength = GetTempPathW(MAX_PATH, temp);
        const std::wstring link = L"C:\\tavrino-temp-link\\";
        if (tempLength && path.starts_with(temp) &&
            GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES)
            spellings.push_back(link + path.substr(tempLength));
    }
    if (const std::wstring root = ThroughUnixRoot(path); !root.empty()) spellings.push_back(root);
    spellings.push_back(L"\\\\?\\" + path);
    spellings.push_back(L"\\\\.\\" + path);
    // The path needs a folder between its root and its name. For C:\a\b.txt, slash is 4 and parent
    // is 2, which gives C:\a\.\..\a\b.txt.
    const size_t slash = path.find_last_of(L'\\');
    const size_t parent = path.find_last_of(L'\\', slash - 1);
    spellings.push_back(path.substr(0, slash) + L"\\.\\.." + path.substr(parent, slash - parent) + path.substr(slash));
    std::wstring lower = path;
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    spellings.push_back(lower);
    return spellings;
}

OwnFeedCache::OwnFeedCache() {
    wchar_t before[MAX_PATH] = L"";
    had_ = GetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", before, MAX_PATH) > 0;
    before_ = before;
    SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", folder_.Path().c_str());
}

// Runs before folder_ is destroyed, so the variable stops naming the folder before it is deleted.
// A null value removes the variable.
OwnFeedCache::~OwnFeedCache() { SetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", had_ ? before_.c_str() : nullptr); }
