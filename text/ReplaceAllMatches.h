#pragma once
#include "text/Pattern.h"
#include "text/PatternMatcher.h"

#include <string>
#include <string_view>

enum class ReplaceOutcome { Replaced, NoMatch, InvalidPattern };

// Replaces every match of the pattern by the literal replacement, left to right; the search resumes
// after each match, so nothing inserted is searched again. An empty match inserts the replacement
// and the search moves on by one code unit.
ReplaceOutcome ReplaceAllMatches(std::u16string& text, std::u16string pattern, std::u16string replacement);
// The same with a pattern compiled once, for callers that use it again and again.
ReplaceOutcome ReplaceAllMatches(std::u16string& text, const Pattern& pattern, std::u16string_view replacement);
// The same with the caller's matcher of the pattern, kept across texts.
ReplaceOutcome ReplaceAllMatches(std::u16string& text, PatternMatcher& matcher, std::u16string_view replacement);
