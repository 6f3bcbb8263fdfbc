/*
 * Replaces the global operator new with one that counts down a per-thread allowance, which an
 * AllocationFailure sets and its destructor puts back, so nested ones work.
 */
#include "tests/support/AllocationFailure.h"
#include <cstdlib>
#include <new>

namespace {
// Allocations still allowed on this thread; negative: no limit.
thread_local long long allowance = -1;
thread_local size_t failures = 0;
}  // namespace

AllocationFailure::AllocationFailure(size_t allowed)
    : previousAllowance_(allowance), failuresAtStart_(failures) {
    allowance = static_cast<long long>(allowed);
}

AllocationFailure::~AllocationFailure() { allowance = previousAllowance_; }

size_t AllocationFailure::Failures() const { return failures - failuresAtStart_; }

void* operator new(size_t size) {
    if (allowance == 0) {
        ++failures;
        throw std::bad_alloc();
    }
    if (allowance > 0) --allowance;
    // malloc(0) may return null, which would look like exhausted memory. A real failure is not
    // counted in failures.
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
