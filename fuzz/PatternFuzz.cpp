// Differential: our engine against the standard library's ECMAScript engine, on the cleaner's seven
// patterns (whole replace-all) and on random patterns of the supported constructs (first match
// from every position). Texts stay short: the standard engine recurses per character.
#include "tests/text/StdRegexReference.h"
#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/PatternMatcher.h"
#include "text/ReplaceAllMatches.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr char16_t TextAlphabet[] = u"ab- <>\n,/=tlehrf\u0416";

// At most a few line feeds: the reference backtracks exponentially on "<" followed by line feeds
// without a ">", since both branches of "([^>]|\n)" take one.
std::u16string MakeText(FuzzedDataProvider& data, size_t most) {
    std::u16string text;
    int lineFeeds = 0;
    while (text.size() < most && data.remaining_bytes() > 0) {
        const char16_t c = TextAlphabet[data.ConsumeIntegralInRange<size_t>(0, std::size(TextAlphabet) - 2)];
        if (c == u'\n' && ++lineFeeds > 8) continue;
        text += c;
    }
    return text;
}

struct RandomPattern {
    std::u16string text;
    bool nullable;  // can match an empty string
};

// A random pattern of the supported constructs over a small alphabet. A repeated part never matches
// empty on its own: there libstdc++ lets an empty repetition through where ECMAScript (and V8)
// reject it, e.g. "(a*?)*" on "a", so the reference is no reference there.
// The reference backtracks exponentially on nested repetitions, so a pattern gets only a few and
// none inside another.
int repetitionsLeft = 0;
int repetitionDepth = 0;

RandomPattern MakePattern(FuzzedDataProvider& data, int depth) {
    constexpr char16_t Literals[] = u"ab- <>\n";
    auto literal = [&] { return std::u16string(1, Literals[data.ConsumeIntegralInRange<size_t>(0, 6)]); };
    const int choice = depth > 4 ? data.ConsumeIntegralInRange(0, 2) : data.ConsumeIntegralInRange(0, 9);
    switch (choice) {
    case 0:
    case 1: return {literal(), false};
    case 2: {
        std::u16string set = data.ConsumeBool() ? u"[^" : u"[";
        const int count = data.ConsumeIntegralInRange(1, 3);
        for (int i = 0; i < count; ++i) set += literal();
        return {set + u"]", false};
    }
    case 3: return {u".", false};
    case 4:
    case 5: {
        const RandomPattern a = MakePattern(data, depth + 1), b = MakePattern(data, depth + 1);
        return {a.text + b.text, a.nullable && b.nullable};
    }
    case 6: {
        const RandomPattern a = MakePattern(data, depth + 1), b = MakePattern(data, depth + 1);
        return {u"(" + a.text + u"|" + b.text + u")", a.nullable || b.nullable};
    }
    case 7: {
        const RandomPattern a = MakePattern(data, depth + 1);
        return {u"(" + a.text + u")", a.nullable};
    }
    default: {
        static const char16_t* const Quantifiers[] = {u"*", u"+", u"?", u"*?", u"+?", u"??"};
        if (repetitionDepth > 0 || repetitionsLeft == 0) return MakePattern(data, depth + 1);
        ++repetitionDepth;
        const RandomPattern a = MakePattern(data, depth + 1);
        --repetitionDepth;
        if (a.nullable) return a;
        --repetitionsLeft;
        const int q = data.ConsumeIntegralInRange(0, 5);
        return {u"(" + a.text + u")" + Quantifiers[q], q != 1 && q != 4};
    }
    }
}

[[noreturn]] void Disagree(const std::u16string& pattern, const std::u16string& text, const char* what) {
    std::fprintf(stderr, "disagreement (%s)\npattern:", what);
    for (char16_t c : pattern) std::fprintf(stderr, " %04x", unsigned(c));
    std::fprintf(stderr, "\ntext:");
    for (char16_t c : text) std::fprintf(stderr, " %04x", unsigned(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

void CompareCleanerPatterns(FuzzedDataProvider& data) {
    const std::u16string text = MakeText(data, 120);
    for (const CleanerRow& row : CleanerRows()) {
        if (row.kind != CleanerRow::Kind::Pattern) continue;
        std::u16string ours = text;
        ReplaceAllMatches(ours, std::u16string(row.search), u"#");
        const std::wregex regex(ToStdRegexPattern(row.search), std::regex::ECMAScript);
        const std::u16string theirs = ToUtf16(std::regex_replace(ToWide(text), regex, L"#"));
        if (ours != theirs) Disagree(std::u16string(row.search), text, "replace-all");
    }
}

void CompareRandomPattern(FuzzedDataProvider& data) {
    repetitionsLeft = 2;
    const std::u16string pattern = MakePattern(data, 0).text;
    const std::u16string text = MakeText(data, 12);
    const auto compiled = Pattern::Compile(pattern);
    std::wregex regex;
    bool theirsCompiles = true;
    try {
        regex.assign(ToStdRegexPattern(pattern), std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        theirsCompiles = false;
    }
    if (compiled.has_value() != theirsCompiles) Disagree(pattern, text, "only one compiles");
    if (!compiled) return;
    const std::wstring wide = ToWide(text);
    PatternMatcher matcher(*compiled);
    for (size_t from = 0; from <= text.size(); ++from) {
        size_t start = 0, end = 0;
        bool expected;
        try {
            expected = StdRegexFind(regex, wide, from, start, end);
        } catch (const std::regex_error&) {
            return;
        }
        PatternMatcher::Match ours{};
        const bool found = matcher.Find(text, from, ours);
        if (found != expected || (found && (ours.start != start || ours.end != end)))
            Disagree(pattern, text, "first match");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    if (data.ConsumeBool()) CompareCleanerPatterns(data);
    else CompareRandomPattern(data);
    return 0;
}
