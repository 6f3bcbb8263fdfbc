/*
 * Tells the time from the system clock but measures waits on the tick count, so that setting the
 * clock neither stretches nor cuts a wait.
 */
#include "feeds/worker/PassClock.h"
#include "platform/FileTimeEpoch.h"

namespace {

class SystemClock final : public PassClock {
public:
    int64_t Now() override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        return UtcMillisecondsOf(now);
    }
    void WaitBetweenPasses(HANDLE stopEvent, HANDLE changed, const std::function<int32_t()>& period) override {
        const ULONGLONG began = GetTickCount64();
        const HANDLE events[] = {stopEvent, changed};
        for (;;) {
            // Read anew each round against the same start: 45000 ms into a wait, a period of 50000
            // leaves 5000, one of 30000 returns at once.
            const int32_t wait = period();
            DWORD timeout = INFINITE;
            if (wait >= 0) {
                const ULONGLONG passed = GetTickCount64() - began;
                if (passed >= static_cast<ULONGLONG>(wait)) return;
                timeout = static_cast<DWORD>(static_cast<ULONGLONG>(wait) - passed);
            }
            // Only changed leads to another round; a stop, the timeout or a failed wait returns.
            if (WaitForMultipleObjects(2, events, FALSE, timeout) != WAIT_OBJECT_0 + 1) return;
        }
    }
};

}  // namespace

std::shared_ptr<PassClock> SystemPassClock() {
    static const std::shared_ptr<PassClock> clock = std::make_shared<SystemClock>();
    return clock;
}
