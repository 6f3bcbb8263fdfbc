#pragma once
// Timing, printing and the hostile shapes shared by the cleaner's benchmarks.
#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <typename F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best time of `run` over at least `runs` runs and as many as fit in `budget` seconds, so that
// short timings are not at the mercy of one busy moment. `prepare` runs untimed before each run.
template <typename Prepare, typename Run> double BestTime(Prepare&& prepare, Run&& run, int runs, double budget) {
    double best = 1e300, spent = 0;
    for (int i = 0; i < runs || spent < budget; ++i) {
        prepare();
        const double t = Seconds(run);
        best = std::min(best, t);
        spent += t;
    }
    return best;
}

// One "name: value unit" line, flushed at once so that a slow figure shows as it comes.
void PrintFigure(const std::string& name, double value, const char* unit);

// `unit` repeated up to exactly `size` code units.
std::u16string Repeat(std::u16string_view unit, size_t size);

// Descriptions built to make a matcher slow: open elements without their end, runs, lone "<".
struct HostileShape {
    const char* name;
    std::u16string_view unit;
    bool baseline;  // false: the standard engine is exponential on it, not even small sizes end
};
std::span<const HostileShape> HostileShapes();

// The time of `clean` on `unit` repeated to sizes doubling from `from` to `to`, as (size, seconds):
// the best of each size over `rounds` rounds across all sizes, so that a busy moment of the machine
// does not fall on one size alone. Sizes stop growing once one takes longer than `budget` seconds.
std::vector<std::pair<double, double>> GrowthTimes(void (*clean)(std::u16string&), std::u16string_view unit,
                                                   size_t from, size_t to, double budget, int rounds);

// The slope of log(time) over log(size), fitted by least squares: 1 for linear growth.
double FitExponent(const std::vector<std::pair<double, double>>& sizeAndTime);
