/*
 * Builds hostile inputs and measures how a cleaner's time grows with their length. GrowthTimes
 * fills each size with Repeat and keeps its best time, and FitExponent reduces the resulting pairs
 * to a single slope, so sizes and times must be positive for their logarithms.
 */
#include "bench/CleanerBenchSupport.h"

#include <cmath>
#include <cstdio>

void PrintFigure(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

std::u16string Repeat(std::u16string_view unit, size_t size) {
    std::u16string text;
    // The loop can overshoot by less than one unit, which the reserve allows for: a unit of 3 and
    // a size of 8 grow to 9, then are cut to 8. The unit must not be empty, or the loop would not
    // end.
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    text.resize(size);
    return text;
}

std::span<const HostileShape> HostileShapes() {
    // Static, because the returned span only points at the array.
    static const HostileShape shapes[] = {
        {"open-links", u"<a href=x>", true},
        {"open-tables", u"<table x>", true},
        {"lone-lt", u"a <", true},
        {"space-hyphen", u" -", true},
        {"lt-line-feeds", u"<\n", false},
    };
    return shapes;
}

std::vector<std::pair<double, double>> GrowthTimes(void (*clean)(std::u16string&), std::u16string_view unit,
                                                   size_t from, size_t to, double budget, int rounds) {
    std::vector<std::pair<double, double>> times;
    for (int round = 0; round < rounds; ++round) {
        size_t index = 0;
        // Later rounds revisit only the sizes the first one reached.
        for (size_t size = from; size <= to && (round == 0 || index < times.size()); size *= 2, ++index) {
            const std::u16string input = Repeat(unit, size);
            std::u16string text;
            // The cleaner works in place, so each run needs a fresh copy, made untimed.
            const double t = BestTime([&] { text = input; }, [&] { clean(text); }, 3, 0.1);
            if (round == 0) times.emplace_back(double(size), t);
            else times[index].second = std::min(times[index].second, t);
            if (round == 0 && t > budget) break;
        }
    }
    return times;
}

double FitExponent(const std::vector<std::pair<double, double>>& sizeAndTime) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = double(sizeAndTime.size());
    for (const auto& [size, time] : sizeAndTime) {
        const double x = std::log(size), y = std::log(time);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double spread = n * sxx - sx * sx;
    // Fewer than two different sizes leave no spread, and the slope is then 0.
    return spread > 0 ? (n * sxy - sx * sy) / spread : 0;
}
