#include "text/ReplaceAllMatches.h"

#include "text/FindUnit.h"
#include "text/PatternMatcher.h"

#include <new>
#include <optional>

ReplaceOutcome ReplaceAllMatches(std::u16string& text, std::u16string pattern, std::u16string replacement) {
    const std::optional<Pattern> compiled = Pattern::Compile(pattern);
    if (!compiled) return ReplaceOutcome::InvalidPattern;
    return ReplaceAllMatches(text, *compiled, replacement);
}

namespace {

// "(L)+" replaced by L itself: only runs of two or more change, and with disjoint occurrences every
// such run begins where "LL" first occurs.
ReplaceOutcome CollapseRuns(std::u16string& text, std::u16string_view run) {
    if (FindText(text, 0, run) == std::u16string::npos) return ReplaceOutcome::NoMatch;
    const std::u16string twice = std::u16string(run) + std::u16string(run);
    size_t found = FindText(text, 0, twice);
    if (found == std::u16string::npos) return ReplaceOutcome::Replaced;
    std::u16string result;
    result.reserve(text.size());
    size_t copied = 0;
    do {
        size_t end = found + twice.size();
        while (text.compare(end, run.size(), run) == 0) end += run.size();
        result.append(text, copied, found - copied);
        result.append(run);
        copied = end;
        found = FindText(text, end, twice);
    } while (found != std::u16string::npos);
    result.append(text, copied);
    text.swap(result);
    return ReplaceOutcome::Replaced;
}

}  // namespace

ReplaceOutcome ReplaceAllMatches(std::u16string& text, const Pattern& pattern, std::u16string_view replacement) {
    try {
        if (pattern.RunsAreDisjoint() && pattern.RepeatedLiteral() == replacement)
            return CollapseRuns(text, replacement);
        PatternMatcher matcher(pattern);
        PatternMatcher::Match match{};
        if (!matcher.Find(text, 0, match)) return ReplaceOutcome::NoMatch;
        // A match that already reads as its replacement (a lone space for " +") changes nothing:
        // it stays in the text between the pieces that do change, and the text is rebuilt only if
        // some match differs.
        std::u16string result;
        size_t copied = 0;  // text before this has been moved to result
        for (;;) {
            const size_t length = match.end - match.start;
            if (length != replacement.size() || text.compare(match.start, length, replacement) != 0) {
                if (result.capacity() == 0) result.reserve(text.size());
                result.append(text, copied, match.start - copied);
                result.append(replacement);
                copied = match.end;
            }
            size_t from = match.end;
            if (length == 0) {
                if (from == text.size()) break;
                ++from;  // step over one unit, which stays
            }
            if (!matcher.Find(text, from, match)) break;
        }
        if (copied > 0 || !result.empty()) {
            result.append(text, copied);
            text.swap(result);
        }
        return ReplaceOutcome::Replaced;
    } catch (const std::bad_alloc&) {
        // Out of memory: the text stays as it was.
        return ReplaceOutcome::NoMatch;
    }
}
