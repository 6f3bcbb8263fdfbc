/*
 * Keeps the module's lock count and critical section, and finds the module's own handle and path.
 * Guard may be used only after Initialize has returned true, since it enters the section without a
 * check.
 */
#include "kit/Module.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

LONG volatile lockCount = 0;

struct Section {
    CRITICAL_SECTION section;
    bool ready;
    Section() : ready(InitializeCriticalSectionEx(&section, 0, 0) != FALSE) {}
    ~Section() {
        if (ready) DeleteCriticalSection(&section);
    }
} moduleSection;

}  // namespace

bool Module::Initialize() {
    return moduleSection.ready;
}

LONG Module::Lock() {
    return InterlockedIncrement(&lockCount);
}

LONG Module::Unlock() {
    return InterlockedDecrement(&lockCount);
}

LONG Module::LockCount() {
    // Exchanging 0 for 0 changes nothing and serves as an atomic read.
    return InterlockedCompareExchange(&lockCount, 0, 0);
}

HMODULE Module::Instance() {
    return reinterpret_cast<HMODULE>(&__ImageBase);
}

HRESULT Module::FileName(std::wstring& path) {
    wchar_t buffer[MAX_PATH];
    // A successful call need not reset the last error, so an older value could pass for a
    // truncated path below.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetModuleFileNameW(Instance(), buffer, MAX_PATH);
    if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
    if (length >= MAX_PATH || GetLastError() == ERROR_INSUFFICIENT_BUFFER)
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    path.assign(buffer, length);
    return S_OK;
}

Module::Guard::Guard() {
    EnterCriticalSection(&moduleSection.section);
}

Module::Guard::~Guard() {
    LeaveCriticalSection(&moduleSection.section);
}
