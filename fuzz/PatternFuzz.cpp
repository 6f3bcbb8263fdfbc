// Differential: our engine against the standard library's ECMAScript engine, on the cleaner's seven
// patterns (whole replace-all) and on random patterns of the supported constructs (first match
// from every position); texts stay short there, as the standard engine recurses per character.
// And the searches by scans for delimited patterns against our machine alone, on longer texts.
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
// none inside another; and on choices nested inside a repetition, where each unit can be taken in
// several ways ("(a|(.|(a|b)))*-" took it 19 s on a dozen units), so a repeated part holds at most
// one choice of two.
int repetitionsLeft = 0;
int repetitionDepth = 0;
int choicesLeftInRepetition = 0;

// With `avoid` set, the pattern never takes that unit: no ".", no such literal, and every class
// leaves it out.
RandomPattern MakePattern(FuzzedDataProvider& data, int depth, char16_t avoid = 0) {
    constexpr char16_t Literals[] = u"ab- <>\n";
    auto literal = [&] {
        char16_t c = Literals[data.ConsumeIntegralInRange<size_t>(0, 6)];
        if (c == avoid) c = u'a';
        return std::u16string(1, c);
    };
    const int choice = depth > 4 ? data.ConsumeIntegralInRange(0, 2) : data.ConsumeIntegralInRange(0, 9);
    switch (choice) {
    case 0:
    case 1: return {literal(), false};
    case 2: {
        const bool negated = data.ConsumeBool();
        std::u16string set = negated ? u"[^" : u"[";
        if (negated && avoid) set += avoid;
        const int count = data.ConsumeIntegralInRange(1, 3);
        for (int i = 0; i < count; ++i) {
            const std::u16string c = literal();
            // A "-" between two members makes a range, which might take the unit to avoid.
            if (avoid && c == u"-") continue;
            set += c;
        }
        if (set.size() == 1) set += u'a';
        return {set + u"]", false};
    }
    case 3: return {avoid ? literal() : u".", false};
    case 4:
    case 5: {
        const RandomPattern a = MakePattern(data, depth + 1, avoid), b = MakePattern(data, depth + 1, avoid);
        return {a.text + b.text, a.nullable && b.nullable};
    }
    case 6: {
        if (repetitionDepth > 0 && choicesLeftInRepetition-- <= 0) return MakePattern(data, depth + 1, avoid);
        const RandomPattern a = MakePattern(data, depth + 1, avoid), b = MakePattern(data, depth + 1, avoid);
        return {u"(" + a.text + u"|" + b.text + u")", a.nullable || b.nullable};
    }
    case 7: {
        const RandomPattern a = MakePattern(data, depth + 1, avoid);
        return {u"(" + a.text + u")", a.nullable};
    }
    default: {
        static const char16_t* const Quantifiers[] = {u"*", u"+", u"?", u"*?", u"+?", u"??"};
        if (repetitionDepth > 0 || repetitionsLeft == 0) return MakePattern(data, depth + 1, avoid);
        ++repetitionDepth;
        choicesLeftInRepetition = 1;
        const RandomPattern a = MakePattern(data, depth + 1, avoid);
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

// The first match from every position, ours against the reference's.
void CompareWithReference(const std::u16string& pattern, const std::u16string& text) {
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

void CompareRandomPattern(FuzzedDataProvider& data) {
    repetitionsLeft = 2;
    const std::u16string pattern = MakePattern(data, 0).text;
    CompareWithReference(pattern, MakeText(data, 12));
}

// A pattern of the delimited shape, "P M c" or "P M c.*?E", whose matches our engine finds by scans:
// against the machine alone on long texts, from every position and in replace-all, and against the
// reference on short ones.
void CompareDelimited(FuzzedDataProvider& data) {
    repetitionsLeft = 2;
    constexpr char16_t Delimiters[] = u"> -";
    const char16_t delimiter = Delimiters[data.ConsumeIntegralInRange<size_t>(0, 2)];
    constexpr char16_t PrefixUnits[] = u"<ab/";
    std::u16string pattern;
    for (size_t i = data.ConsumeIntegralInRange<size_t>(1, 3); i > 0; --i)
        pattern += PrefixUnits[data.ConsumeIntegralInRange<size_t>(0, 3)];
    pattern += MakePattern(data, 1, delimiter).text;
    pattern += delimiter;
    if (data.ConsumeBool()) {
        pattern += data.ConsumeBool() ? u"(.*?)" : u".*?";
        for (size_t i = data.ConsumeIntegralInRange<size_t>(1, 3); i > 0; --i)
            pattern += PrefixUnits[data.ConsumeIntegralInRange<size_t>(0, 3)];
    }
    const std::u16string text = MakeText(data, 300);
    const auto fast = Pattern::Compile(pattern);
    const auto plain = Pattern::Compile(pattern, Pattern::Searches::MachineOnly);
    if (fast.has_value() != plain.has_value()) Disagree(pattern, text, "compiles only with shortcuts or without");
    if (!fast) return;
    PatternMatcher ours(*fast), machine(*plain);
    for (size_t from = 0; from <= text.size(); ++from) {
        PatternMatcher::Match a{}, b{};
        const bool found = ours.Find(text, from, a);
        if (found != machine.Find(text, from, b) || (found && (a.start != b.start || a.end != b.end)))
            Disagree(pattern, text, "shortcut against machine");
    }
    for (const std::u16string_view replacement : {u"", u"#", u"#####"}) {
        std::u16string x = text, y = text;
        if (ReplaceAllMatches(x, *fast, replacement) != ReplaceAllMatches(y, *plain, replacement) || x != y)
            Disagree(pattern, text, "shortcut against machine, replace-all");
    }
    if (text.size() <= 12) CompareWithReference(pattern, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0: CompareCleanerPatterns(data); break;
    case 1: CompareRandomPattern(data); break;
    default: CompareDelimited(data); break;
    }
    return 0;
}
