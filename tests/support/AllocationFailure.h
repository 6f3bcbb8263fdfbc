#pragma once
#include <cstddef>

// Running out of memory on demand. The test program's operator new is
// replaced: while an AllocationFailure lives, allocations on the thread that
// made it succeed `allowed` more times and then throw std::bad_alloc, until it
// goes. Other threads allocate as usual. Link tavrino_allocation_failure.
class AllocationFailure {
public:
    explicit AllocationFailure(size_t allowed);
    ~AllocationFailure();
    AllocationFailure(const AllocationFailure&) = delete;
    AllocationFailure& operator=(const AllocationFailure&) = delete;

    // How many allocations have failed on this thread since it was made.
    size_t Failures() const;

private:
    long long previousAllowance_;
    size_t failuresAtStart_;
};
