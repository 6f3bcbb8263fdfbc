/*
 * Looks up a matcher by its pattern's address, not its content, so equal copies of a pattern get
 * separate matchers.
 */
#include "text/PatternMatchers.h"

PatternMatcher& PatternMatchers::For(const Pattern& pattern) {
    for (const std::unique_ptr<PatternMatcher>& matcher : matchers_)
        if (&matcher->Searched() == &pattern) return *matcher;
    std::unique_ptr<PatternMatcher> made = std::make_unique<PatternMatcher>(pattern);
    matchers_.push_back(std::move(made));
    return *matchers_.back();
}
