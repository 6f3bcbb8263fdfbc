#include "tests/text/StdRegexReference.h"
#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/PatternMatcher.h"
#include "text/ReplaceAllMatches.h"

#include <gtest/gtest.h>

#include <random>

namespace {

const std::u16string TablePattern = u"<table[^>]([^ >]+)[^>]*>(.*?)</table>";
const std::u16string LinkPattern = u"<a[^>]+href=([^ >]+)[^>]*>(.*?)</a>";
const std::u16string TagPattern = u"<([^>]|\n)*>";

struct ReplaceCase {
    std::u16string pattern;
    std::u16string text;
    std::u16string expected;  // with every match replaced by "#"
    ReplaceOutcome outcome;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.pattern) << " on " << testing::PrintToString(c.text);
}

class ReplaceAllMatchesTest : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllMatchesTest, ReplacesEveryMatchOnce) {
    std::u16string text = GetParam().text;
    EXPECT_EQ(ReplaceAllMatches(text, GetParam().pattern, u"#"), GetParam().outcome);
    EXPECT_EQ(text, GetParam().expected);
}

// The same first match as the standard library's ECMAScript engine, from every position.
TEST_P(ReplaceAllMatchesTest, FindsWhatEcmaScriptFinds) {
    const auto pattern = Pattern::Compile(GetParam().pattern);
    ASSERT_TRUE(pattern.has_value());
    const std::wregex regex(ToStdRegexPattern(GetParam().pattern), std::regex::ECMAScript);
    const std::wstring wide = ToWide(GetParam().text);
    PatternMatcher matcher(*pattern);
    for (size_t from = 0; from <= wide.size(); ++from) {
        PatternMatcher::Match ours{};
        size_t start = 0, end = 0;
        const bool expected = StdRegexFind(regex, wide, from, start, end);
        ASSERT_EQ(matcher.Find(GetParam().text, from, ours), expected) << "from " << from;
        if (expected) {
            EXPECT_EQ(ours.start, start) << "from " << from;
            EXPECT_EQ(ours.end, end) << "from " << from;
        }
    }
}

constexpr auto Replaced = ReplaceOutcome::Replaced;
constexpr auto NoMatch = ReplaceOutcome::NoMatch;

INSTANTIATE_TEST_SUITE_P(CleanerPatterns, ReplaceAllMatchesTest, testing::Values(
    // Runs: whole runs are one match each.
    ReplaceCase{u" +", u"a b  c     d", u"a#b#c#d", Replaced},
    ReplaceCase{u"( -)+", u"x - - -y", u"x#y", Replaced},
    ReplaceCase{u"( -)+", u"x - -- y", u"x#- y", Replaced},
    ReplaceCase{u"-+", u"-----", u"#", Replaced},
    ReplaceCase{u",+", u",a,,b,,,", u"#a#b#", Replaced},
    ReplaceCase{u" +", u"abc", u"abc", NoMatch},
    // The tag pattern: up to the first ">", across lines, never without a ">".
    ReplaceCase{TagPattern, u"a<p\nclass=x>b", u"a#b", Replaced},
    ReplaceCase{TagPattern, u"a<b>>c<d>", u"a#>c#", Replaced},
    ReplaceCase{TagPattern, u"x < y", u"x < y", NoMatch},
    ReplaceCase{TagPattern, u"a < b > c < d", u"a # c < d", Replaced},
    ReplaceCase{TagPattern, u"<<<x>", u"#", Replaced},
    ReplaceCase{TagPattern, u"a<p title=\u041f\u0440\u0438\u0432\u0435\u0442 \u03b1 \u65e5\u672c>b", u"a#b", Replaced},
    // Lazy contents: each element ends at its own first end tag.
    ReplaceCase{LinkPattern, u"<a href=1>x</a> and <a href=2>y</a>", u"# and #", Replaced},
    ReplaceCase{LinkPattern, u"<a href=1>x</a>y</a>", u"#y</a>", Replaced},
    ReplaceCase{LinkPattern, u"a<a href=x\n>\nmore\n</a>b", u"a#b", Replaced},
    ReplaceCase{LinkPattern, u"<a href=\u0416>x</a>", u"#", Replaced},
    ReplaceCase{LinkPattern, u"<a href= x>y</a>", u"<a href= x>y</a>", NoMatch},
    ReplaceCase{LinkPattern, u"<a href=>y</a>", u"<a href=>y</a>", NoMatch},
    ReplaceCase{LinkPattern, u"<A HREF=x>more</A>", u"<A HREF=x>more</A>", NoMatch},
    ReplaceCase{LinkPattern, u"<a href=x>never closed", u"<a href=x>never closed", NoMatch},
    ReplaceCase{LinkPattern, u"<a href=x><a href=y>z</a>", u"#", Replaced},
    ReplaceCase{TablePattern, u"<table border=0><tr><td>x</td></tr></table>Text", u"#Text", Replaced},
    ReplaceCase{TablePattern, u"<table b=1><table c=2>in</table>out</table>", u"#out</table>", Replaced},
    ReplaceCase{TablePattern, u"<table x=1>\r\nline\n</table><table y=2>z</table>", u"##", Replaced},
    ReplaceCase{TablePattern, u"<table>x</table>", u"<table>x</table>", NoMatch},
    ReplaceCase{TablePattern, u"<table  border=1>x</table>", u"<table  border=1>x</table>", NoMatch},
    ReplaceCase{TablePattern, u"<table border=1>no end", u"<table border=1>no end", NoMatch},
    ReplaceCase{TablePattern, u"<table t=\u65e5\u672c>x</table>z", u"#z", Replaced}));

INSTANTIATE_TEST_SUITE_P(MatchRules, ReplaceAllMatchesTest, testing::Values(
    // Leftmost start first, then backtracking order at that start.
    ReplaceCase{u"a|ab", u"ab", u"#b", Replaced},
    ReplaceCase{u"ab|a", u"ab", u"#", Replaced},
    ReplaceCase{u"(a|ab)(c|bcd)", u"abcd", u"#", Replaced},
    ReplaceCase{u"b|abc", u"abc", u"#", Replaced},
    ReplaceCase{u"<.*>", u"<a><b>", u"#", Replaced},
    ReplaceCase{u"<.*?>", u"<a><b>", u"##", Replaced},
    ReplaceCase{u"a.c", u"a\nc a\rc", u"# #", Replaced},
    ReplaceCase{u"x+?", u"xxx", u"###", Replaced},
    ReplaceCase{u"x+?y", u"xxxy", u"#", Replaced},
    ReplaceCase{u"ab??", u"abab", u"#b#b", Replaced},
    ReplaceCase{u"ab?", u"abab", u"##", Replaced},
    ReplaceCase{u"(?:ab)+c", u"ababc abc", u"# #", Replaced},
    ReplaceCase{u"[a-c]+[^a-c]", u"abcd cx", u"# #", Replaced},
    ReplaceCase{u"[\u0400-\u04ff]+", u"a\u0416\u0430b", u"a#b", Replaced},
    ReplaceCase{u"[-a]+", u"b-a-b", u"b#b", Replaced},
    // Matches that may be empty: the replacement goes in and the search moves one unit on.
    ReplaceCase{u"x*", u"ab", u"#a#b#", Replaced},
    ReplaceCase{u"", u"", u"#", Replaced},
    ReplaceCase{u"a*", u"baaac", u"#b##c#", Replaced},
    ReplaceCase{u"(a*)*b", u"aab", u"#", Replaced},
    ReplaceCase{u"(a|)+b", u"aab", u"#", Replaced}));

// A repetition whose body can match empty: an empty repetition is rejected, as ECMAScript says
// (these spans are V8's). libstdc++ lets one through here, so they are not compared with it.
TEST(PatternMatcher, EmptyRepetitionsAreRejected) {
    struct {
        std::u16string pattern, text;
        size_t end;
    } const cases[] = {{u"(a*?)*", u"a", 1}, {u"(((.)*?|.))+", u"=", 1}, {u"(|a)+", u"a", 1}, {u"(a|)*?b", u"aab", 3}};
    for (const auto& c : cases) {
        const auto pattern = Pattern::Compile(c.pattern);
        ASSERT_TRUE(pattern.has_value());
        PatternMatcher matcher(*pattern);
        PatternMatcher::Match match{};
        ASSERT_TRUE(matcher.Find(c.text, 0, match));
        EXPECT_EQ(match.start, 0u);
        EXPECT_EQ(match.end, c.end) << testing::PrintToString(c.pattern);
    }
}

// Found by fuzzing: a repetition of overlapping choices, over which the standard engine backtracks
// exponentially (19 s on a dozen units). Ours follows every choice at once; the body takes any unit,
// so the match runs from where the search starts to the last hyphen, and there is none after it.
TEST(PatternMatcher, RepeatedOverlappingChoicesStayLinear) {
    const auto pattern = Pattern::Compile(u"(([a\n-]|(.|([a\n<]|a))))*[--]");
    ASSERT_TRUE(pattern.has_value());
    std::u16string text;
    for (int i = 0; i < 100000; ++i) text += u"a\n<-a-\n"[i % 7];
    text += u"a\n<";
    const size_t lastHyphen = text.rfind(u'-');
    PatternMatcher matcher(*pattern);
    for (size_t from : {size_t(0), size_t(5), lastHyphen - 3, lastHyphen}) {
        PatternMatcher::Match match{};
        ASSERT_TRUE(matcher.Find(text, from, match));
        EXPECT_EQ(match.start, from);
        EXPECT_EQ(match.end, lastHyphen + 1);
    }
    PatternMatcher::Match none{};
    EXPECT_FALSE(matcher.Find(text, lastHyphen + 1, none));
}

// A repeated literal replaced by itself collapses its runs; a literal that overlaps itself takes the
// machine's way instead. Either way the standard engine's result.
TEST(ReplaceAllMatches, RunsCollapseAsTheStandardEngineFinds) {
    const std::u16string texts[] = {u"", u"x", u"a  b   c", u" - - -x - ", u"abababa ab", u"abaabaaba", u"aaaaa aa",
                                    u"--,,-,,,"};
    for (const std::u16string run : {u" ", u"-", u",", u" -", u"ab", u"aba", u"aa"}) {
        const std::u16string pattern = run.size() == 1 ? run + u"+" : u"(" + run + u")+";
        const std::wregex regex(ToStdRegexPattern(pattern), std::regex::ECMAScript);
        for (const std::u16string& text : texts) {
            std::u16string ours = text;
            const ReplaceOutcome outcome = ReplaceAllMatches(ours, pattern, run);
            EXPECT_EQ(ours, ToUtf16(std::regex_replace(ToWide(text), regex, ToWide(run))))
                << testing::PrintToString(pattern) << " on " << testing::PrintToString(text);
            EXPECT_EQ(outcome == ReplaceOutcome::NoMatch, text.find(run) == std::u16string::npos);
        }
    }
}

// The searches by scans for shapes of pattern (runs of a literal; a prefix, a middle up to a delimiter
// and a lazy run up to a closing literal) against the machine alone: the same match from every
// position, and the same replace-all with replacements shorter and longer than the matches, on
// texts far longer than the standard engine could take.
TEST(PatternShortcuts, AgreeWithTheMachine) {
    const std::u16string patterns[] = {TablePattern, LinkPattern, TagPattern, u" +", u"-+", u"( -)+", u",+",
        u"<[^>]*>", u"<b[^>]*>.*?</b>", u"<a([^>]|x)*>", u"<ab(c|[^>])+>", u"<(a*)*>", u"x[^y]*y", u"<a(b|)*?>",
        u"<[^ >]+ [^>]*>(.*?)<", u"<a[^>]+href=[^ >]+>.*?x", u"ab[^b]*b", u"<.*>", u"<[^>]*>.*</b>", u"(ab)+",
        u"(aba)+", u"<[^>]*>(.*?)</b>x"};
    constexpr char16_t Alphabet[] = u"<>ab /xyhref=\n\u0416";
    std::mt19937 random(5);
    std::vector<std::u16string> texts = {u"", u"<a href=x>y</a>", u"<<a href=x<a href=y>z</a>", u"<table x>a</table>",
                                         u"<ab<abc>>", u"<a><b>c</b>"};
    for (int i = 0; i < 300; ++i) {
        std::u16string text;
        const size_t size = random() % (i < 250 ? 40 : 3000);
        for (size_t k = 0; k < size; ++k) text += Alphabet[random() % (std::size(Alphabet) - 1)];
        texts.push_back(text);
    }
    for (const std::u16string& source : patterns) {
        const auto fast = Pattern::Compile(source);
        const auto plain = Pattern::Compile(source, Pattern::Searches::MachineOnly);
        ASSERT_TRUE(fast && plain) << testing::PrintToString(source);
        PatternMatcher ours(*fast), machine(*plain);
        for (const std::u16string& text : texts) {
            for (size_t from = 0; from <= text.size(); from += text.size() > 100 ? 7 : 1) {
                PatternMatcher::Match a{}, b{};
                const bool found = machine.Find(text, from, b);
                ASSERT_EQ(ours.Find(text, from, a), found) << testing::PrintToString(source) << " on "
                                                           << testing::PrintToString(text) << " from " << from;
                if (found) {
                    ASSERT_TRUE(a.start == b.start && a.end == b.end) << testing::PrintToString(source);
                }
            }
            for (const std::u16string_view replacement : {u"", u"#", u" -", u"##########"}) {
                std::u16string x = text, y = text;
                ASSERT_EQ(ReplaceAllMatches(x, *fast, replacement), ReplaceAllMatches(y, *plain, replacement));
                ASSERT_EQ(x, y) << testing::PrintToString(source) << " on " << testing::PrintToString(text);
            }
        }
    }
}

// The cleaner's rows take the shortcuts, so that the test above speaks for them.
TEST(PatternShortcuts, CleanerPatternsHaveThem) {
    for (const std::u16string& source : {TablePattern, LinkPattern, TagPattern}) {
        const auto pattern = Pattern::Compile(source);
        ASSERT_TRUE(pattern && pattern->DelimitedShape());
        EXPECT_EQ(pattern->DelimitedShape()->head == nullptr, source == TagPattern);
    }
    for (const std::u16string source : {u" +", u"-+", u"( -)+", u",+"}) EXPECT_TRUE(Pattern::Compile(source)->RunsAreDisjoint());
    EXPECT_FALSE(Pattern::Compile(u"<.*>")->DelimitedShape());
    EXPECT_FALSE(Pattern::Compile(u"ab[^b]*b")->DelimitedShape());
}

class InvalidPatternTest : public testing::TestWithParam<std::u16string> {};

TEST_P(InvalidPatternTest, IsRefusedAndTheTextStays) {
    std::u16string text = u"aab";
    EXPECT_EQ(ReplaceAllMatches(text, GetParam(), u"#"), ReplaceOutcome::InvalidPattern);
    EXPECT_EQ(text, u"aab");
}

INSTANTIATE_TEST_SUITE_P(Syntax, InvalidPatternTest, testing::Values(
    u"(ab", u"ab)", u"a**", u"*a", u"a|*", u"[ab", u"[]", u"[^]", u"[b-a]", u"a\\b", u"^a", u"a$", u"a{2}",
    u"(?=a)", u"a]"));

TEST(ReplaceAllMatches, GroupsNestedTooDeeplyAreRefusedNotOverflowed) {
    std::u16string text = u"a";
    const std::u16string deep = std::u16string(100000, u'(') + u"a" + std::u16string(100000, u')');
    EXPECT_EQ(ReplaceAllMatches(text, deep, u"#"), ReplaceOutcome::InvalidPattern);
    EXPECT_EQ(text, u"a");
}

// Every candidate start is followed at once, so a text with nothing but dead ends is read once.
TEST(ReplaceAllMatches, HostileRunsAreScannedInOnePass) {
    std::u16string unclosed;
    for (int i = 0; i < 200000; ++i) unclosed += u"<a href=x><table y>< -";
    const std::u16string original = unclosed;
    EXPECT_EQ(ReplaceAllMatches(unclosed, LinkPattern, u"#"), ReplaceOutcome::NoMatch);
    EXPECT_EQ(ReplaceAllMatches(unclosed, TablePattern, u"#"), ReplaceOutcome::NoMatch);
    EXPECT_EQ(unclosed, original);
    std::u16string lt(1 << 20, u'<');
    EXPECT_EQ(ReplaceAllMatches(lt, TagPattern, u"#"), ReplaceOutcome::NoMatch);
    lt.push_back(u'>');
    EXPECT_EQ(ReplaceAllMatches(lt, TagPattern, u"#"), ReplaceOutcome::Replaced);
    EXPECT_EQ(lt, u"#");
}

TEST(CleanerRows, EveryPatternRowCompiles) {
    int patterns = 0;
    for (const CleanerRow& row : CleanerRows()) {
        if (row.kind != CleanerRow::Kind::Pattern) continue;
        ++patterns;
        EXPECT_TRUE(Pattern::Compile(row.search).has_value()) << testing::PrintToString(std::u16string(row.search));
    }
    EXPECT_EQ(patterns, 7);
    EXPECT_EQ(CleanerRows()[4].search.size(), 11u);
    EXPECT_EQ(CleanerRows()[4].search[7], u'\n');
}

}  // namespace
