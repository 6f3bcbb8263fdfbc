#pragma once
#include <ostream>
#include <string>
#include <vector>

struct CleanerCase {
    std::u16string input;
    std::u16string expected;
};

void PrintTo(const CleanerCase& c, std::ostream* os);

// The cases of cleaner-cases.txt, built into the test program.
std::vector<CleanerCase> LoadCleanerCases();
