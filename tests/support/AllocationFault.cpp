/*
 * Replaces the global allocation operators so that one chosen allocation fails. Arm sets a
 * countdown and the threads it applies to, and every form of new asks ShouldFail before it
 * allocates. The state is shared by all threads, so it is atomic, and only one arming is in force
 * at a time.
 */
#include "tests/support/AllocationFault.h"
#include <windows.h>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> armed{false};
std::atomic<bool> fired{false};
std::atomic<int64_t> remaining{0};
std::atomic<uint32_t> counted{0};
std::atomic<DWORD> armingThread{0};
std::atomic<bool> others{false};

bool ShouldFail() {
    if (!armed.load(std::memory_order_acquire)) return false;
    const bool onArmingThread = GetCurrentThreadId() == armingThread.load();
    // Equal means the wrong side: the arming thread when others are wanted, or another thread when
    // it is not.
    if (onArmingThread == others.load()) return false;
    counted.fetch_add(1);
    // fetch_sub returns the value before the step: after Arm(2) the calls see 2, 1 and 0, and the
    // third fails. Later ones see negative values, so no second thread can fail too.
    if (remaining.fetch_sub(1) != 0) return false;
    armed.store(false);
    fired.store(true);
    return true;
}

// An alignment of 0 is the plain kind, freed with free; any other comes from
// _aligned_malloc and goes back through _aligned_free.
void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (ShouldFail()) return nullptr;
    if (size == 0) size = 1;
    return alignment != 0 ? _aligned_malloc(size, alignment) : std::malloc(size);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    void* memory = Allocate(size, alignment);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

}  // namespace

void AllocationFault::Arm(uint32_t skip, Threads threads) {
    // Disarmed first and armed last, so no allocation counts against half-set values; the release
    // store pairs with the acquire load in ShouldFail.
    armed.store(false);
    fired.store(false);
    counted.store(0);
    remaining.store(skip);
    armingThread.store(GetCurrentThreadId());
    others.store(threads == Threads::Others);
    armed.store(true, std::memory_order_release);
}

void AllocationFault::Disarm() { armed.store(false); }
bool AllocationFault::Fired() { return fired.load(); }
uint32_t AllocationFault::Counted() { return counted.load(); }

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
// The nothrow forms report the failure as null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, std::size_t(alignment)); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, std::size_t(alignment)); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
// Aligned blocks come from _aligned_malloc, and free must not be given them.
void operator delete(void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { _aligned_free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { _aligned_free(memory); }
