#include "tests/support/ProcessCounts.h"
#include "platform/UniqueHandle.h"
#include <tlhelp32.h>
#include <vector>

namespace {

// The system handle table (SystemHandleInformation): Wine's GetProcessHandleCount
// always reports 0, this table is filled on Windows and Wine alike.
struct HandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
};
struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};
using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG SystemHandleInformation = 16;
constexpr LONG StatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// Wine answers GetGuiResources with 0; its GDI handle table, which the
// process environment block points to as on Windows, has one entry of this
// form for each of the 65536 handle indices, with a type for each live object.
struct WineGdiEntry {
    UINT64 object;
    ULONG owner;
    USHORT unique;
    UCHAR type;
    UCHAR flags;
    UINT64 user;
};
static_assert(sizeof(WineGdiEntry) == 24);
constexpr size_t GdiHandleIndices = 0x10000;

const WineGdiEntry* WineGdiTable() {
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) return nullptr;
#ifdef _WIN64
    constexpr size_t PebOffset = 0x60, TableOffset = 0xF8;
#else
    constexpr size_t PebOffset = 0x30, TableOffset = 0x94;
#endif
    const auto* teb = reinterpret_cast<const char*>(NtCurrentTeb());
    const auto* peb = *reinterpret_cast<const char* const*>(teb + PebOffset);
    return *reinterpret_cast<const WineGdiEntry* const*>(peb + TableOffset);
}

}  // namespace

DWORD ProcessHandleCount() {
    auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    std::vector<char> buffer(1 << 20);
    ULONG length = 0;
    LONG status;
    while ((status = query(SystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length)) ==
           StatusInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status != 0) return 0;
    const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
    DWORD count = 0;
    for (ULONG i = 0; i < table->count; ++i) {
        if (table->entries[i].ownerProcessId == GetCurrentProcessId()) ++count;
    }
    return count;
}

DWORD ProcessThreadCount() {
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return 0;
    DWORD count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    return count;
}

DWORD ProcessGdiObjectCount() {
    if (const DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return count;
    const WineGdiEntry* table = WineGdiTable();
    if (table == nullptr) return 0;
    DWORD count = 0;
    for (size_t i = 0; i < GdiHandleIndices; ++i) count += table[i].type != 0;
    return count;
}

namespace {

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<DWORD*>(count);
    EnumChildWindows(window, CountChild, count);
    return TRUE;
}

}  // namespace

DWORD ProcessWindowCount() {
    DWORD count = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;)
        CountTopLevel(window, reinterpret_cast<LPARAM>(&count));
    return count;
}
