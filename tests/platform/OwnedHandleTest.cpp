/*
 * Tests that a handle wrapper and its slot for sharing between threads close a handle exactly
 * once. CountedTraits replaces the system calls: closing adds one to closes at the index given by
 * the handle's value, and the fixture zeroes that array before each test. The tests move small
 * numbers through Counted and CountedSlot, then read the array to see what was closed and when.
 * Handle values have to stay below 64, the size of the array.
 */
#include "platform/AtomicOwnedHandle.h"
#include "platform/OwnedHandle.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Handles are small numbers; -1 is the invalid value and 0 is no handle
// either (as for kernel handles, where null and INVALID_HANDLE_VALUE both
// fail). Every close is counted by value.
std::atomic<int> closes[64];

struct CountedTraits {
    using Handle = long;
    static long Invalid() { return -1; }
    static bool Valid(long handle) { return handle > 0; }
    static void Close(long handle) { ++closes[handle]; }
};
using Counted = OwnedHandle<CountedTraits>;
using CountedSlot = AtomicOwnedHandle<CountedTraits>;

class OwnedHandleTest : public testing::Test {
protected:
    OwnedHandleTest() {
        for (auto& count : closes) count = 0;
    }
};

}  // namespace

TEST_F(OwnedHandleTest, AnOwnerIsTrueExactlyWhenItHoldsAValidHandleAndClosesItOnce) {
    EXPECT_FALSE(Counted());
    EXPECT_EQ(Counted().Get(), -1);
    EXPECT_FALSE(Counted(0));
    {
        Counted owner(3);
        EXPECT_TRUE(owner);
        Counted moved = std::move(owner);
        EXPECT_FALSE(owner);
        EXPECT_EQ(owner.Get(), -1);
        EXPECT_EQ(moved.Get(), 3);
        // A move onto itself must keep the handle; closing it here would make the count after the
        // block 2.
        moved = std::move(moved);
        EXPECT_EQ(moved.Get(), 3);
    }
    EXPECT_EQ(closes[3], 1);
    Counted owner(4);
    *owner.Put() = 5;
    // Put had to close 4 before 5 was written over it.
    EXPECT_EQ(closes[4], 1);
    EXPECT_EQ(owner.Release(), 5);
    EXPECT_FALSE(owner);
    owner.Reset(0);  // not a handle: nothing to close
    owner.Reset();
    EXPECT_EQ(closes[5] + closes[0], 0);
}

TEST_F(OwnedHandleTest, ASlotClosesWhatItHeldWhenGivenAnotherOrWhenItGoes) {
    {
        CountedSlot slot;
        EXPECT_FALSE(slot);
        slot.Store(Counted(6));
        EXPECT_TRUE(slot);
        EXPECT_EQ(slot.Peek(), 6);
        slot.Store(Counted(7));
        EXPECT_EQ(closes[6], 1);
        Counted taken = slot.Take();
        EXPECT_EQ(taken.Get(), 7);
        EXPECT_FALSE(slot);
        EXPECT_FALSE(slot.Take());
        slot.Store(std::move(taken));
    }
    EXPECT_EQ(closes[7], 1);
}

TEST_F(OwnedHandleTest, OfTwoThreadsThatEmptyASlotAtOnceExactlyOneGetsTheHandle) {
    // The worker's end and a stop racing for the transfer, many times over.
    for (int round = 0; round < 500; ++round) {
        // Values run from 1 to 60, valid and within the array: round 59 gives 60, round 60 gives 1
        // again.
        const long handle = 1 + round % 60;
        CountedSlot slot;
        slot.Store(Counted(handle));
        std::atomic<int> ready{0}, winners{0};
        auto contender = [&] {
            // Each thread waits until both have arrived, so that the two Take calls really
            // overlap.
            ++ready;
            while (ready < 2) std::this_thread::yield();
            if (Counted taken = slot.Take()) ++winners;
        };
        std::thread other(contender);
        contender();
        other.join();
        ASSERT_EQ(winners, 1);
    }
    int total = 0;
    for (auto& count : closes) total += count;
    // One close for each of the 500 rounds; a leak or a double close would change the sum.
    EXPECT_EQ(total, 500);
}
