// Cleaner throughput on a realistic corpus, and growth on hostile descriptions, against the same
// rows run with std::wregex for the patterns; and the preview tool's --clean on the same corpus
// against the cleaner in process. Prints "name: value unit" lines.
#include "bench/CleanerBenchSupport.h"
#include "bench/CleanerCorpus.h"
#include "platform/UniqueHandle.h"
#include "platform/WideText.h"
#include "tests/text/StdRegexReference.h"
#include "text/CleanFeedText.h"
#include "text/Utf8Text.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The standard engine recurses per character; the baseline needs a deep stack.
constexpr SIZE_T BenchStack = sizeof(void*) == 8 ? SIZE_T(1) << 30 : SIZE_T(256) << 20;

using Cleaner = void (*)(std::u16string&);

size_t Units(const std::vector<std::u16string>& texts) {
    size_t units = 0;
    for (const auto& t : texts) units += t.size();
    return units;
}

// The cleaner over the corpus, best of as many passes as fit in half a second.
double CleanerPass(const std::vector<std::u16string>& corpus) {
    int passes = 0;
    double spent = 0;
    while (spent < 0.5) {
        spent += Seconds([&] {
            for (const auto& d : corpus) {
                std::u16string text = d;
                CleanFeedText(text);
            }
        });
        ++passes;
    }
    return spent / passes;
}

void Throughput(const std::vector<std::u16string>& corpus) {
    int mismatches = 0;
    for (const auto& d : corpus) {
        std::u16string ours = d, theirs = d;
        CleanFeedText(ours);
        StdRegexCleanFeedText(theirs);
        mismatches += ours != theirs;
    }
    // Rounds of each cleaner in turn, so that a busy moment of the machine counts less; each round's
    // ratio is shown, and the best times of all give the figure.
    double ours = 1e300, theirs = 1e300, lowest = 1e300;
    for (int round = 0; round < 3; ++round) {
        const double o = CleanerPass(corpus);
        const double t = Seconds([&] {
            for (const auto& d : corpus) {
                std::u16string text = d;
                StdRegexCleanFeedText(text);
            }
        });
        PrintFigure("cleaner-speedup-round-" + std::to_string(round + 1), t / o, "x");
        lowest = std::min(lowest, t / o);
        ours = std::min(ours, o);
        theirs = std::min(theirs, t);
    }
    const double mega = double(Units(corpus)) / 1e6;
    PrintFigure("cleaner-corpus-descriptions", double(corpus.size()), "count");
    PrintFigure("cleaner-corpus-size", mega, "Mchar");
    PrintFigure("cleaner-corpus-mismatches", mismatches, "count");
    PrintFigure("cleaner-throughput", mega / ours, "Mchar/s");
    PrintFigure("baseline-throughput", mega / theirs, "Mchar/s");
    PrintFigure("cleaner-speedup", theirs / ours, "x");
    PrintFigure("cleaner-speedup-lowest-round", lowest, "x");
    PrintFigure("cleaner-speedup-at-least-40", lowest >= 40 ? 1 : 0, "met");
}

std::wstring Directory(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/") + 1); }

std::wstring ThisDirectory() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return Directory(std::wstring(path, length));
}

bool WriteFileBytes(const std::wstring& path, const std::string& bytes, int copies) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
    for (int i = 0; i < copies; ++i) {
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) || written != bytes.size()) return false;
    }
    return true;
}

std::string ReadFileBytes(const std::wstring& path) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (file.Get() == INVALID_HANDLE_VALUE) return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
}

// Runs "tavrino-feed --clean" with standard input from one file and standard output to another;
// the wall time from start to exit, or a negative time when it could not run or failed.
double RunCleanTool(const std::wstring& tool, const std::wstring& input, const std::wstring& output) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const UniqueHandle in(CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const UniqueHandle out(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (in.Get() == INVALID_HANDLE_VALUE || out.Get() == INVALID_HANDLE_VALUE) return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command = L"\"" + tool + L"\" --clean";
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(tool.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const UniqueHandle processHandle(process.hProcess), threadHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    return code == 0 ? seconds : -1;
}

// The tool on many copies of the corpus, less its time on an empty input (starting and ending a
// process), against the cleaner in process on the corpus: rounds of the three in turn, best of each,
// so that a busy moment of the machine counts less. Its output is checked against the cleaner in
// process first; timed, it writes to the null device, so that the figure is the tool's, not the disk's.
void ToolThroughput(const std::vector<std::u16string>& corpus) {
    const std::wstring tool = ThisDirectory() + L"tavrino-feed.exe";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring base = std::wstring(temp) + L"tavrino-clean-bench-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring input = base + L".in", empty = base + L".empty", output = base + L".out";
    std::string records, expected;
    for (const auto& d : corpus) {
        std::u16string cleaned = d;
        CleanFeedText(cleaned);
        records += ToUtf8(d) + '\0';
        expected += ToUtf8(cleaned) + '\0';
    }
    // Copies enough for the cleaning to outweigh a process start many times over.
    constexpr int Copies = 32;
    double full = 1e300, idle = 1e300, pass = 1e300;
    bool ran = WriteFileBytes(input, records, 1) && RunCleanTool(tool, input, output) >= 0;
    const int mismatches = ran && ReadFileBytes(output) == expected ? 0 : 1;
    ran = ran && WriteFileBytes(input, records, Copies) && WriteFileBytes(empty, {}, 1);
    for (int round = 0; ran && round < 5; ++round) {
        pass = std::min(pass, CleanerPass(corpus));
        const double f = RunCleanTool(tool, input, L"NUL"), i = RunCleanTool(tool, empty, L"NUL");
        ran = f >= 0 && i >= 0;
        full = std::min(full, f);
        idle = std::min(idle, i);
    }
    DeleteFileW(input.c_str());
    DeleteFileW(empty.c_str());
    DeleteFileW(output.c_str());
    if (!ran) {
        std::fprintf(stderr, "tavrino-feed --clean did not run\n");
        return;
    }
    const double mega = double(Units(corpus)) * Copies / 1e6;
    const double throughput = mega / std::max(full - idle, 1e-9);
    const double inProcess = double(Units(corpus)) / 1e6 / pass;
    PrintFigure("clean-tool-mismatches", mismatches, "count");
    PrintFigure("clean-tool-start", idle * 1e3, "ms");
    PrintFigure("clean-tool-in-process-throughput", inProcess, "Mchar/s");
    PrintFigure("clean-tool-throughput", throughput, "Mchar/s");
    PrintFigure("clean-tool-slowdown", inProcess / throughput, "x");
    PrintFigure("clean-tool-slowdown-at-most-1.3", inProcess / throughput <= 1.3 ? 1 : 0, "met");
}

// Time for sizes doubling from `from` to `to` characters: the largest ratio of one doubling, and the
// exponent of size fitted to all of them, which is returned.
double Growth(const HostileShape& hostile, Cleaner clean, const char* prefix, size_t from, size_t to, double budget,
              int rounds) {
    const auto times = GrowthTimes(clean, hostile.unit, from, to, budget, rounds);
    double worst = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        PrintFigure(std::string(prefix) + hostile.name + "-" + std::to_string(size_t(times[i].first) >> 10) + "k",
                    times[i].second * 1e3, "ms");
        if (i > 0) worst = std::max(worst, times[i].second / times[i - 1].second);
    }
    PrintFigure(std::string(prefix) + hostile.name + "-max-doubling", worst, "x");
    const double exponent = FitExponent(times);
    PrintFigure(std::string(prefix) + hostile.name + "-fitted", exponent, "exponent");
    return exponent;
}

DWORD WINAPI Run(void*) {
    const std::vector<std::u16string> corpus = MakeCleanerCorpus(20240601, 400);
    Throughput(corpus);
    ToolThroughput(corpus);
    double steepest = 0;
    for (const HostileShape& h : HostileShapes()) {
        steepest = std::max(steepest, Growth(h, CleanFeedText, "growth-", size_t(256) << 10, size_t(8) << 20, 1e9, 3));
        if (h.baseline) Growth(h, StdRegexCleanFeedText, "baseline-growth-", size_t(2) << 10, size_t(128) << 10, 1.0, 1);
    }
    PrintFigure("growth-steepest-fitted", steepest, "exponent");
    PrintFigure("growth-fitted-at-most-1.15", steepest <= 1.15 ? 1 : 0, "met");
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
