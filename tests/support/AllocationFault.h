#pragma once
#include <cstddef>
#include <cstdint>

// Makes one chosen allocation through operator new fail with std::bad_alloc,
// to drive every out-of-memory path of a call. A test program that links
// this file replaces the global operator new for all of its code (the
// control, the kit and the run time are linked statically).
//
// Only allocations on the armed threads count: the calling thread, or every
// thread but the calling one (the feed worker and the wait threads).
class AllocationFault {
public:
    enum class Threads { This, Others };

    // The allocation after `skip` more counted allocations fails; one only.
    static void Arm(uint32_t skip, Threads threads = Threads::This);
    static void Disarm();
    // True once the armed allocation has failed since the last Arm.
    static bool Fired();
    // How many counted allocations ran since the last Arm.
    static uint32_t Counted();

    // Runs a call with the k-th allocation failing, for k = 0, 1, ... until
    // the call makes fewer than k + 1 allocations; check(fired) runs after each.
    template <class Call, class Check>
    static uint32_t EveryAllocation(Call&& call, Check&& check, Threads threads = Threads::This) {
        uint32_t k = 0;
        for (;; ++k) {
            Arm(k, threads);
            call();
            const bool fired = Fired();
            Disarm();
            check(fired);
            if (!fired) return k;
        }
    }
};
