// Cleaner throughput on a realistic corpus, and growth on hostile descriptions, against the same
// rows run with std::wregex for the patterns. Prints "name: value unit" lines.
#include "bench/CleanerCorpus.h"
#include "tests/text/StdRegexReference.h"
#include "text/CleanFeedText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The standard engine recurses per character; the baseline needs a deep stack.
constexpr SIZE_T BenchStack = sizeof(void*) == 8 ? SIZE_T(1) << 30 : SIZE_T(256) << 20;

using Cleaner = void (*)(std::u16string&);

template <typename F> double Seconds(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of at least `runs` runs and of as many as fit in a fifth of a second, so that short timings
// are not at the mercy of one busy moment; the copy of the input is not counted.
double TimeClean(Cleaner clean, const std::u16string& input, int runs) {
    double best = 1e300, spent = 0;
    for (int i = 0; i < runs || spent < 0.2; ++i) {
        std::u16string text = input;
        const double t = Seconds([&] { clean(text); });
        best = std::min(best, t);
        spent += t;
    }
    return best;
}

void Print(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

void Throughput() {
    const std::vector<std::u16string> corpus = MakeCleanerCorpus(20240601, 400);
    size_t units = 0;
    for (const auto& d : corpus) units += d.size();
    int mismatches = 0;
    for (const auto& d : corpus) {
        std::u16string ours = d, theirs = d;
        CleanFeedText(ours);
        StdRegexCleanFeedText(theirs);
        mismatches += ours != theirs;
    }
    auto pass = [&](Cleaner clean) {
        for (const auto& d : corpus) {
            std::u16string text = d;
            clean(text);
        }
    };
    // Best of three rounds, each cleaner in turn, so that a busy moment of the machine counts less.
    double ours = 1e300, theirs = 1e300;
    for (int round = 0; round < 3; ++round) {
        int passes = 0;
        double spent = 0;
        while (spent < 0.5) {
            spent += Seconds([&] { pass(CleanFeedText); });
            ++passes;
        }
        ours = std::min(ours, spent / passes);
        theirs = std::min(theirs, Seconds([&] { pass(StdRegexCleanFeedText); }));
    }
    const double mega = double(units) / 1e6;
    Print("cleaner-corpus-descriptions", double(corpus.size()), "count");
    Print("cleaner-corpus-size", mega, "Mchar");
    Print("cleaner-corpus-mismatches", mismatches, "count");
    Print("cleaner-throughput", mega / ours, "Mchar/s");
    Print("baseline-throughput", mega / theirs, "Mchar/s");
    Print("cleaner-speedup", theirs / ours, "x");
}

struct Hostile {
    const char* name;
    std::u16string_view unit;
    bool baseline;  // false: the standard engine is exponential on it, not even small sizes end
};

std::u16string Repeat(std::u16string_view unit, size_t size) {
    std::u16string text;
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    text.resize(size);
    return text;
}

// Time for sizes doubling from `from` to `to` characters; the largest ratio of one doubling.
void Growth(const Hostile& hostile, Cleaner clean, const char* prefix, size_t from, size_t to, double budget) {
    double previous = 0, worst = 0;
    for (size_t size = from; size <= to; size *= 2) {
        const double t = TimeClean(clean, Repeat(hostile.unit, size), 3);
        Print(std::string(prefix) + hostile.name + "-" + std::to_string(size >> 10) + "k", t * 1e3, "ms");
        if (previous > 0) worst = std::max(worst, t / previous);
        previous = t;
        if (t > budget) break;
    }
    Print(std::string(prefix) + hostile.name + "-max-doubling", worst, "x");
}

DWORD WINAPI Run(void*) {
    Throughput();
    const Hostile hostile[] = {
        {"open-links", u"<a href=x>", true},
        {"open-tables", u"<table x>", true},
        {"lone-lt", u"a <", true},
        {"space-hyphen", u" -", true},
        {"lt-line-feeds", u"<\n", false},
    };
    for (const Hostile& h : hostile) {
        Growth(h, CleanFeedText, "growth-", size_t(256) << 10, size_t(8) << 20, 1e9);
        if (h.baseline) Growth(h, StdRegexCleanFeedText, "baseline-growth-", size_t(2) << 10, size_t(128) << 10, 1.0);
    }
    return 0;
}

}  // namespace

int main() {
    HANDLE thread = CreateThread(nullptr, BenchStack, Run, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return 1;
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    return static_cast<int>(code);
}
