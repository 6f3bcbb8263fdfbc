#include "text/ReplaceAllMatches.h"

#include "text/PatternMatcher.h"

#include <new>
#include <optional>

ReplaceOutcome ReplaceAllMatches(std::u16string& text, std::u16string pattern, std::u16string replacement) {
    const std::optional<Pattern> compiled = Pattern::Compile(pattern);
    if (!compiled) return ReplaceOutcome::InvalidPattern;
    return ReplaceAllMatches(text, *compiled, replacement);
}

ReplaceOutcome ReplaceAllMatches(std::u16string& text, const Pattern& pattern, std::u16string_view replacement) {
    try {
        PatternMatcher matcher(pattern);
        PatternMatcher::Match match{};
        if (!matcher.Find(text, 0, match)) return ReplaceOutcome::NoMatch;
        std::u16string result;
        result.reserve(text.size());
        size_t copied = 0;  // text before this has been moved to result
        for (;;) {
            result.append(text, copied, match.start - copied);
            result.append(replacement);
            copied = match.end;
            size_t from = match.end;
            if (match.end == match.start) {
                if (from == text.size()) break;
                result.push_back(text[from]);
                copied = ++from;
            }
            if (!matcher.Find(text, from, match)) break;
        }
        result.append(text, copied);
        text.swap(result);
        return ReplaceOutcome::Replaced;
    } catch (const std::bad_alloc&) {
        // Out of memory: the text stays as it was.
        return ReplaceOutcome::NoMatch;
    }
}
