// A lane's downloads share one thread; a download given up takes its thread
// with it, and the next one gets a new thread.
#include "feeds/worker/TransferThread.h"
#include "platform/UniqueHandle.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <atomic>

namespace {

struct Event {
    UniqueHandle handle{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE Get() const { return handle.Get(); }
    bool Wait() const { return WaitForSingleObject(handle.Get(), TimeBudget::Arrival()) == WAIT_OBJECT_0; }
};

}  // namespace

TEST(TransferThread, RunsBodiesOneAfterAnotherOnOneThreadAndALetGoBodyEndsOnItsOwn) {
    std::atomic<DWORD> first{0}, second{0}, third{0};
    Event firstDone, secondInside, secondRelease, secondDone, thirdDone;
    {
        TransferThread lane;
        ASSERT_TRUE(lane.Run([&] {
            first = GetCurrentThreadId();
            SetEvent(firstDone.Get());
        }));
        ASSERT_TRUE(firstDone.Wait());
        ASSERT_TRUE(lane.Run([&] {
            second = GetCurrentThreadId();
            SetEvent(secondInside.Get());
            WaitForSingleObject(secondRelease.Get(), TimeBudget::Arrival());
            SetEvent(secondDone.Get());
        }));
        ASSERT_TRUE(secondInside.Wait());
        EXPECT_EQ(second.load(), first.load());
        EXPECT_NE(first.load(), GetCurrentThreadId());
        // Given up inside its body: the next body runs at once, on a new thread.
        lane.LetGo();
        ASSERT_TRUE(lane.Run([&] {
            third = GetCurrentThreadId();
            SetEvent(thirdDone.Get());
        }));
        ASSERT_TRUE(thirdDone.Wait());
        EXPECT_NE(third.load(), second.load());
        EXPECT_EQ(WaitForSingleObject(secondDone.Get(), 0), WAIT_TIMEOUT);
    }
    // The lane is gone; the body it let go still ends by itself.
    SetEvent(secondRelease.Get());
    EXPECT_TRUE(secondDone.Wait());
}
