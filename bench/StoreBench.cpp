// How long NextMessage waits for the store lock while the worker keeps
// replacing a store of 10,000 messages, against the cost of copying one
// message. The baseline holds the lock while it copies 10,000 deep strings,
// as a store of plain strings would.
#include "feeds/store/MessageStore.h"
#include "platform/Lock.h"
#include "platform/UniqueHandle.h"
#include "bench/BenchClock.h"
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int StoreSize = 10000;
constexpr int Samples = 200000;

std::u16string Description(int i) {
    return u"Item " + std::u16string(1, u'A' + i % 26) +
           u": a news description of typical length, with a few words and a link to the full story. " +
           std::u16string(i % 200, u'x');
}

struct Percentiles {
    double p50, p99, max;
};

Percentiles Summarise(std::vector<double>& samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100], samples.back()};
}

// Reader side of both runs: time each call while a writer keeps replacing.
template <class Next, class Replace>
Percentiles MeasureWaits(Next next, Replace replace) {
    std::atomic<bool> done{false};
    // The reader starts timing once the writer has replaced the store once.
    const UniqueHandle writing(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread writer([&] {
        replace();
        SetEvent(writing.Get());
        while (!done) replace();
    });
    std::vector<double> waits;
    waits.reserve(Samples);
    WaitForSingleObject(writing.Get(), INFINITE);
    for (int i = 0; i < Samples; ++i) {
        const double start = Now();
        next();
        waits.push_back(Now() - start);
    }
    done = true;
    writer.join();
    return Summarise(waits);
}

// A store of plain strings: the copy happens under the lock.
class DeepStore {
public:
    void Replace(const std::vector<std::pair<std::u16string, std::u16string>>& list) {
        Lock::Guard guard(lock_);
        messages_ = list;
        if (cursor_ >= messages_.size()) cursor_ = 0;
    }
    std::pair<std::u16string, std::u16string> Next() {
        Lock::Guard guard(lock_);
        if (messages_.empty()) return {};
        auto result = messages_[cursor_];
        if (++cursor_ == messages_.size()) cursor_ = 0;
        return result;
    }

private:
    Lock lock_;
    std::vector<std::pair<std::u16string, std::u16string>> messages_;
    size_t cursor_ = 0;
};

}  // namespace

int main() {
    std::vector<FeedMessage> shared;
    std::vector<std::pair<std::u16string, std::u16string>> deep;
    for (int i = 0; i < StoreSize; ++i) {
        const std::u16string link = u"http://news.example/story/" + std::u16string(1, u'a' + i % 26);
        shared.push_back({SharedText(link), SharedText(Description(i))});
        deep.emplace_back(link, Description(i));
    }

    // One message copy, the unit of comparison, timed in batches because a
    // single copy is below the timer's resolution.
    std::vector<double> copies;
    std::vector<FeedMessage> sink(1000);
    for (int round = 0; round < 200; ++round) {
        const double start = Now();
        for (int i = 0; i < 1000; ++i) sink[i] = shared[(round * 1000 + i) % StoreSize];
        copies.push_back((Now() - start) / 1000);
    }
    const double copy = Summarise(copies).p50;

    MessageStore store;
    std::vector<FeedStatus> statuses;
    const Percentiles ours =
        MeasureWaits([&] { (void)store.NextMessage(); }, [&] { store.ReplaceMessages(shared, statuses); });
    DeepStore baseline;
    const Percentiles theirs = MeasureWaits([&] { (void)baseline.Next(); }, [&] { baseline.Replace(deep); });

    std::printf("store_message_copy: %.1f ns\n", copy * 1e9);
    std::printf("store_next_wait_p50: %.2f us\n", ours.p50 * 1e6);
    std::printf("store_next_wait_p99: %.2f us\n", ours.p99 * 1e6);
    std::printf("store_next_wait_max: %.2f us\n", ours.max * 1e6);
    std::printf("store_next_wait_p99_over_copy: %.1f ratio\n", ours.p99 / copy);
    std::printf("store_deep_baseline_wait_p99: %.2f us\n", theirs.p99 * 1e6);
    std::printf("store_deep_baseline_wait_max: %.2f us\n", theirs.max * 1e6);
    std::printf("store_p99_target_1ms: %s\n", ours.p99 < 1e-3 ? "met" : "missed");
    return 0;
}
