/*
 * Builds the platform's lock object inside Lock's raw storage_ bytes, on Windows a
 * CRITICAL_SECTION and elsewhere a std::mutex. The constructor places it there, Enter and Leave
 * reach it in place, and the destructor must end it explicitly.
 */
#include "platform/Lock.h"

#ifdef _WIN32
#include <windows.h>
#include <new>

static_assert(sizeof(CRITICAL_SECTION) <= sizeof(Lock) && alignof(CRITICAL_SECTION) <= alignof(void*));

static CRITICAL_SECTION* Section(unsigned char* storage) {
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

Lock::Lock() { InitializeCriticalSection(new (storage_) CRITICAL_SECTION); }
Lock::~Lock() { DeleteCriticalSection(Section(storage_)); }
void Lock::Enter() { EnterCriticalSection(Section(storage_)); }
void Lock::Leave() { LeaveCriticalSection(Section(storage_)); }

#else
#include <mutex>
#include <new>

static_assert(sizeof(std::mutex) <= sizeof(Lock) && alignof(std::mutex) <= alignof(void*));

static std::mutex* Mutex(unsigned char* storage) {
    return std::launder(reinterpret_cast<std::mutex*>(storage));
}

Lock::Lock() { new (storage_) std::mutex; }
Lock::~Lock() { Mutex(storage_)->~mutex(); }
// A std::mutex must not be locked again by the thread that holds it, though a critical section
// would allow that.
void Lock::Enter() { Mutex(storage_)->lock(); }
void Lock::Leave() { Mutex(storage_)->unlock(); }
#endif
