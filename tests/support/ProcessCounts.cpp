#include "tests/support/ProcessCounts.h"
#include "platform/UniqueHandle.h"
#include <tlhelp32.h>
#include <cstdint>

namespace {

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
    // GCC takes the segment read inside NtCurrentTeb for an array access at address 0.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    const auto* teb = reinterpret_cast<const char*>(NtCurrentTeb());
#pragma GCC diagnostic pop
    const auto* peb = *reinterpret_cast<const char* const*>(teb + PebOffset);
    return *reinterpret_cast<const WineGdiEntry* const*>(peb + TableOffset);
}

}  // namespace

// Wine's GetProcessHandleCount reports 0, and its system handle table
// (SystemHandleInformation), which walks every process's handles, crashes
// the wineserver now and then when another process starts or ends during the
// walk. So this process's own table is probed: handle values are multiples
// of 4, handed out lowest first, so the live ones lie below the first long
// run of free values.
DWORD ProcessHandleCount() {
    DWORD reported = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &reported) && reported != 0) return reported;
    constexpr uintptr_t Step = 4, FreeRunAfterLast = 4096, Ceiling = uintptr_t(1) << 24;
    DWORD count = 0;
    uintptr_t last = 0;
    for (uintptr_t value = Step; value < Ceiling && value - last <= FreeRunAfterLast * Step; value += Step) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++count;
            last = value;
        }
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

namespace {

void ListWindow(HWND window, std::string& list) {
    char name[128] = {};
    GetClassNameA(window, name, sizeof name);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    list += std::string(name) + " thread " + std::to_string(thread) +
            (thread == GetCurrentThreadId() ? " (this one)" : "") + "\n";
}

BOOL CALLBACK ListChild(HWND window, LPARAM list) {
    ListWindow(window, *reinterpret_cast<std::string*>(list));
    return TRUE;
}

BOOL CALLBACK ListTopLevel(HWND window, LPARAM list) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ListWindow(window, *reinterpret_cast<std::string*>(list));
    EnumChildWindows(window, ListChild, list);
    return TRUE;
}

}  // namespace

std::string ProcessWindowList() {
    std::string list;
    EnumWindows(ListTopLevel, reinterpret_cast<LPARAM>(&list));
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;)
        ListTopLevel(window, reinterpret_cast<LPARAM>(&list));
    return list;
}

size_t ProcessCommittedBytes() {
    size_t committed = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;) {
        if (region.State == MEM_COMMIT) committed += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return committed;
}
