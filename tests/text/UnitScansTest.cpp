/*
 * Runs the parameterised tests once for each set of kernels and compares every result with a naive
 * loop or a standard library call made on the same input. The three searching tests share the
 * pseudo-random strings of Texts(), while the move test builds its own buffer. FindText and
 * UnitSet are tested apart from the kernels, on fixed strings.
 */
#include "text/UnitScans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Both sets of loops, each held against plain loops on every start and length around the vector
// widths, on texts of a few units (ASCII, beyond it, and the high halves of other units).
std::vector<std::pair<const char*, const UnitScanKernels*>> Kernels() {
    std::vector<std::pair<const char*, const UnitScanKernels*>> kernels{{"scalar", &ScalarUnitScans()}};
    // A null pointer means there is no SSE2 set here; the tests then run on the scalar one alone.
    if (const UnitScanKernels* sse2 = Sse2UnitScans()) kernels.emplace_back("sse2", sse2);
    return kernels;
}

std::vector<std::u16string> Texts() {
    // '<' is 0x3C. 0x3C00 has that byte in its high half and 0x013C in its low half, so a scan
    // that compares bytes instead of whole units reports a false hit.
    constexpr char16_t Alphabet[] = {u'a', u'<', u' ', u'-', u'\u0416', u'\u3c00', u'\u003c' + 0x100};
    // The fixed seed gives the same 486 texts (81 sizes, six rounds) on each run, so a failure can
    // be repeated.
    std::mt19937 random(11);
    std::vector<std::u16string> texts;
    for (size_t size = 0; size <= 80; ++size)
        for (int round = 0; round < 6; ++round) {
            std::u16string text;
            // Some texts hold one unit mostly, so that runs and rare hits both occur.
            const size_t spread = round < 2 ? 2 : std::size(Alphabet);
            // A spread of 2 draws from 'a' and '<' only, the first two of the alphabet; their
            // order there matters.
            for (size_t i = 0; i < size; ++i) text += Alphabet[random() % spread];
            texts.push_back(text);
        }
    return texts;
}

class UnitScansTest : public testing::TestWithParam<std::pair<const char*, const UnitScanKernels*>> {};

TEST_P(UnitScansTest, FindAsPlainLoopsDo) {
    const UnitScanKernels& k = *GetParam().second;
    const char16_t units[] = {u'a', u'<', u'-', u'\u0416', u'\u3c00'};
    for (const std::u16string& text : Texts()) {
        const char16_t* data = text.data();
        const size_t size = text.size();
        // from == size is included: nothing is left to search, and the answer must be npos.
        for (size_t from = 0; from <= size; ++from)
            for (char16_t first : units) {
                size_t expected = npos;
                for (size_t i = from; i < size && expected == npos; ++i)
                    if (data[i] == first) expected = i;
                ASSERT_EQ(k.findUnit(data, from, size, first), expected);
                for (char16_t second : units)
                    for (size_t distance : {1, 2, 5, 9}) {
                        // Indexes count from the start of data, not from `from`, and the far unit
                        // must lie below size too. In "a<-", 'a' and '-' at distance 2 are found
                        // at 0, since 0 + 2 < 3.
                        size_t apart = npos, three = npos;
                        for (size_t i = from; i + distance < size && apart == npos; ++i)
                            if (data[i] == first && data[i + distance] == second) apart = i;
                        for (size_t i = from; i + distance < size && three == npos && distance > 1; ++i)
                            if (data[i] == first && data[i + 1] == u'a' && data[i + distance] == second) three = i;
                        ASSERT_EQ(k.findApart(data, from, size, first, second, distance), apart);
                        // At distance 1 the middle and the last unit would share a position, so
                        // findThree is asked only for wider ones.
                        if (distance > 1) {
                            ASSERT_EQ(k.findThree(data, from, size, first, u'a', second, distance), three);
                        }
                    }
            }
    }
}

TEST_P(UnitScansTest, FindAnyOfAndSkipRepeatsAsPlainLoopsDo) {
    const UnitScanKernels& k = *GetParam().second;
    // The last set has eight units, the most a UnitSet takes.
    const std::u16string sets[] = {u"<", u"-\u0416", u"a<- ", u"<\u3c00\u0416bcdef"};
    // Eight units fill an SSE2 register. Runs of one, two, four and eight divide it evenly; the
    // run of three does not.
    const std::u16string runs[] = {u"a", u" -", u"a<", u"aa-a", u"a<-", u"aaaaaaaa"};
    for (const std::u16string& text : Texts()) {
        const char16_t* data = text.data();
        const size_t size = text.size();
        for (size_t from = 0; from <= size; ++from) {
            for (const std::u16string& members : sets) {
                UnitSet set;
                for (char16_t unit : members) ASSERT_TRUE(set.Add(unit));
                size_t expected = npos;
                for (size_t i = from; i < size && expected == npos; ++i)
                    if (members.find(data[i]) != std::u16string::npos) expected = i;
                ASSERT_EQ(k.findAnyOf(data, from, size, set), expected);
            }
            for (const std::u16string& run : runs) {
                // Only whole repeats count: "a<" on "a<a<a" from 0 ends at 4, and with no repeat
                // the end is `from` itself. It never passes size, which keeps compare() within its
                // range.
                size_t end = from;
                while (text.compare(end, run.size(), run) == 0 && size - end >= run.size()) end += run.size();
                ASSERT_EQ(k.skipRepeats(data, from, size, run.data(), run.size()), end);
            }
        }
    }
}

TEST_P(UnitScansTest, PresentUnitsAsPlainLoopsSay) {
    const UnitScanKernels& k = *GetParam().second;
    std::u16string many;  // thirty-two keys, most of them in no text
    for (char16_t unit = u'!'; many.size() < 32; ++unit) many += unit;
    // Key 31 sets the top bit of the mask. It is made a unit of the alphabet so that this bit,
    // too, can be expected set.
    many[31] = u'\u0416';
    const std::u16string keySets[] = {u"", u"a", u"<a-", u"\u3c00 <\u0416-a", many};
    std::vector<std::u16string> texts = Texts();
    // Far longer than the other texts, with '<' first at 300 and '-' only at 401, the last unit: a
    // scan that stops early misses them.
    texts.push_back(std::u16string(300, u'a') + u"<" + std::u16string(100, u'a') + u"-");
    for (const std::u16string& text : texts)
        for (const std::u16string& keys : keySets) {
            // Bit i stands for keys[i], wherever it occurs: keys "<a-" on the text "a-" give 6. No
            // keys give 0, and 32 is the most the mask can hold.
            uint32_t expected = 0;
            for (size_t i = 0; i < keys.size(); ++i)
                if (text.find(keys[i]) != std::u16string::npos) expected |= uint32_t(1) << i;
            ASSERT_EQ(k.presentUnits(text.data(), text.size(), keys.data(), keys.size()), expected)
                << testing::PrintToString(keys) << " in " << testing::PrintToString(text);
        }
}

TEST_P(UnitScansTest, MoveDownAsMemmoveDoes) {
    const UnitScanKernels& k = *GetParam().second;
    std::u16string source;
    // No two units are alike, so a unit moved to the wrong place shows.
    for (int i = 0; i < 100; ++i) source += char16_t(u'A' + i);
    for (size_t shift = 0; shift <= 20; ++shift)
        for (size_t count = 0; count + shift <= 60; ++count) {
            // Whole buffers are compared, so writes before or after the destination show as well.
            // Source and destination overlap whenever shift is less than count, and the highest
            // index read is 62.
            std::u16string ours = source, theirs = source;
            k.moveDown(ours.data() + 3, ours.data() + 3 + shift, count);
            std::char_traits<char16_t>::move(theirs.data() + 3, theirs.data() + 3 + shift, count);
            ASSERT_EQ(ours, theirs) << "shift " << shift << ", count " << count;
        }
}

INSTANTIATE_TEST_SUITE_P(Kernels, UnitScansTest, testing::ValuesIn(Kernels()),
                         [](const auto& info) { return std::string(info.param.first); });

TEST(UnitScans, FindTextFindsEveryLengthOfSearch) {
    const std::u16string text = u"<table x><tr><td>a</td></tr></table><tablex <a href=y>\u0416</a>";
    // "<tablex" must pass over "<table x", which agrees with it for six units, and "<td>b" fails
    // only at its last unit.
    for (const std::u16string search : {u"<", u"</", u"</a", u"</a>", u"</table>", u"<tablex", u"\u0416</a>", u"<td>b"})
        for (size_t from = 0; from <= text.size() + 1; ++from)
            ASSERT_EQ(FindText(text, from, search), from > text.size() ? npos : text.find(search, from))
                << testing::PrintToString(search) << " from " << from;
}

TEST(UnitScans, UnitSetHoldsEightUnits) {
    UnitSet set;
    for (char16_t unit : std::u16string_view(u"abcdefg\u0416")) ASSERT_TRUE(set.Add(unit));
    // The set is full by now: adding a member again still succeeds, while a ninth unit is refused
    // and stays out.
    EXPECT_TRUE(set.Add(u'a'));
    EXPECT_FALSE(set.Add(u'z'));
    EXPECT_TRUE(set.Contains(u'\u0416'));
    EXPECT_FALSE(set.Contains(u'z'));
}

}  // namespace
