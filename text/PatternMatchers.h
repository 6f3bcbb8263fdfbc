#pragma once
#include "text/Pattern.h"
#include "text/PatternMatcher.h"

#include <memory>
#include <vector>

// One caller's matchers, one per pattern, each made on its first search and kept for the caller's
// later ones: a matcher's lists then cost their allocations once instead of at every text. Owned by
// one thread at a time; the patterns must outlive it.
class PatternMatchers {
public:
    PatternMatcher& For(const Pattern& pattern);

private:
    std::vector<std::unique_ptr<PatternMatcher>> matchers_;  // few: a linear search finds one
};
