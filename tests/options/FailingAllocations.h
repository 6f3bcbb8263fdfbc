#pragma once
#include <cstddef>

// While one exists, every allocation through operator new of at least the
// given size fails with std::bad_alloc, as when memory runs out for a large
// string. Linked into one test program, it replaces that program's operator new.
class LargeAllocationsFail {
public:
    explicit LargeAllocationsFail(size_t bytes);
    ~LargeAllocationsFail();
    LargeAllocationsFail(const LargeAllocationsFail&) = delete;
    LargeAllocationsFail& operator=(const LargeAllocationsFail&) = delete;

    // How many allocations failed meanwhile.
    static size_t Failures();
};
