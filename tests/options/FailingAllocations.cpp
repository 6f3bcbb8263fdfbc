/*
 * Replaces the program's operator new with one that throws for sizes at or above a shared
 * threshold and counts those failures.
 */
#include "tests/options/FailingAllocations.h"
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
// The largest size means that no real request fails.
std::atomic<size_t> failFrom{SIZE_MAX};
std::atomic<size_t> failures{0};
}  // namespace

LargeAllocationsFail::LargeAllocationsFail(size_t bytes) {
    failures = 0;
    failFrom = bytes;
}

LargeAllocationsFail::~LargeAllocationsFail() {
    failFrom = SIZE_MAX;
}

size_t LargeAllocationsFail::Failures() {
    return failures;
}

void* operator new(size_t size) {
    if (size >= failFrom) {
        ++failures;
        throw std::bad_alloc();
    }
    // malloc may return null for zero bytes, so one byte is requested instead.
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept {
    std::free(memory);
}
