#include "text/ReplaceAllMatches.h"

#include "text/UnitScans.h"
#include "text/InPlaceRewrite.h"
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
    InPlaceRewrite rewrite(text);
    for (size_t found = FindText(text, 0, twice); found != std::u16string::npos;) {
        const size_t end = SkipRepeats(text, found + twice.size(), run);
        rewrite.Replace(found, end, run);
        found = FindText(text, end, twice);
    }
    rewrite.Finish();
    return ReplaceOutcome::Replaced;
}

}  // namespace

ReplaceOutcome ReplaceAllMatches(std::u16string& text, const Pattern& pattern, std::u16string_view replacement) {
    PatternMatcher matcher(pattern);
    return ReplaceAllMatches(text, matcher, replacement);
}

ReplaceOutcome ReplaceAllMatches(std::u16string& text, PatternMatcher& matcher, std::u16string_view replacement) {
    const Pattern& pattern = matcher.Searched();
    try {
        if (pattern.RunsAreDisjoint() && pattern.RepeatedLiteral() == replacement)
            return CollapseRuns(text, replacement);
        PatternMatcher::Match match{};
        if (!matcher.Find(text, 0, match)) return ReplaceOutcome::NoMatch;
        if (pattern.MinimumLength() >= replacement.size() && pattern.MinimumLength() > 0) {
            // No match is shorter than the replacement: the text is rewritten where it is. A search that
            // finds no memory counts as finding nothing more; what was replaced stays replaced.
            InPlaceRewrite rewrite(text);
            bool found = true;
            while (found) {
                rewrite.Replace(match.start, match.end, replacement);
                try {
                    found = matcher.Find(text, match.end, match);
                } catch (const std::bad_alloc&) {
                    found = false;
                }
            }
            rewrite.Finish();
            return ReplaceOutcome::Replaced;
        }
        // A match that already reads as its replacement changes nothing: it stays in the text between
        // the pieces that do change, and the text is rebuilt only if some match differs.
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
