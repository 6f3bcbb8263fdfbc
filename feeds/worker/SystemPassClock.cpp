#include "feeds/worker/PassClock.h"

namespace {

class SystemClock final : public PassClock {
public:
    int64_t Now() override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        // 100 ns steps since 1601; 11644473600 s lie between 1601 and 1970.
        const int64_t steps = (int64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
        return steps / 10000 - int64_t(11644473600) * 1000;
    }
    void WaitBetweenPasses(HANDLE stopEvent, int32_t period) override {
        WaitForSingleObject(stopEvent, period < 0 ? INFINITE : static_cast<DWORD>(period));
    }
};

}  // namespace

std::shared_ptr<PassClock> SystemPassClock() {
    static const std::shared_ptr<PassClock> clock = std::make_shared<SystemClock>();
    return clock;
}
