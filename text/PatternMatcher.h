#pragma once
#include "text/Pattern.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// Finds matches of a compiled pattern by running every candidate at once over the text (a Pike
// machine): threads are kept in priority order, so the match found is the leftmost one and, at that
// start, the first in backtracking order. Time is linear in the scanned text times the program size,
// memory depends on the program only, and nothing recurses. One matcher per thread; it may be
// reused for many searches over the same or other texts. Shapes of pattern that plain scans decide
// (Pattern::RepeatedLiteral, Pattern::DelimitedShape) are searched by scans; the machine's lists are
// only made when a search needs them.
class PatternMatcher {
public:
    explicit PatternMatcher(const Pattern& pattern) : pattern_(pattern) {}

    struct Match {
        size_t start;
        size_t end;
    };
    // Searches text for a match that starts at `from` or later.
    bool Find(std::u16string_view text, size_t from, Match& match);
    const Pattern& Searched() const { return pattern_; }

private:
    struct Thread {
        uint32_t pc;
        size_t start;
        bool operator==(const Thread&) const = default;
    };
    uint64_t Signature(const Thread* threads, size_t count, char16_t unit) const;
    bool FindDelimited(const Pattern::Delimited& shape, std::u16string_view text, size_t from, Match& match);
    bool RunMachine(std::u16string_view text, size_t from, Match& match);

    const Pattern& pattern_;
    std::unique_ptr<PatternMatcher> head_;  // for Pattern::Delimited::head, made on first need
    std::vector<Thread> current_, next_;  // room for every instruction once
    std::vector<uint64_t> listed_;  // per instruction: the list generation that already holds it
    uint64_t generation_ = 0;
};
