// A message's text cut into runs and measured only as far as needed: where
// runs part, how much of a long text one measure costs, and which runs
// overlap a stretch of pixels.
#include "ticker/TextRuns.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Every character is 5 pixels wide; the calls tell how much was measured.
struct CountingMeasure {
    // Counts add up over all calls, so a character measured twice would be counted twice.
    size_t characters = 0;
    TextRuns::Extent operator()(std::u16string_view text) {
        characters += text.size();
        // The first width is the one measured, the second the one drawn; here they agree.
        return {5 * static_cast<int64_t>(text.size()), 5 * static_cast<int64_t>(text.size())};
    }
};

TEST(TextRuns, AMillionCharactersAreMeasuredOnlyAsFarAsNeeded) {
    const SharedText text(std::u16string(1000000, u'x'));
    TextRuns runs;
    runs.Reset(text);
    CountingMeasure counted;
    // The lambda refers to counted, so the count lands in this object and not in a copy kept by
    // the callable.
    const TextRuns::Measure measure = [&](std::u16string_view part) { return counted(part); };
    // At 5 pixels a character, 5000 pixels need 1000 characters, which is where the bound on the
    // count below comes from.
    EXPECT_GE(runs.MeasureTo(5000, measure), 5000);
    EXPECT_FALSE(runs.Complete());
    // No more than one run beyond what was asked for.
    EXPECT_LE(counted.characters, 1000 + TextRuns::MostCharacters);
    const size_t before = counted.characters;
    runs.MeasureTo(4000, measure);
    EXPECT_EQ(counted.characters, before);  // what is measured stays measured
    // With no limit in pixels the rest is measured too: 1000000 characters of 5 pixels. The final
    // count equals the length, so no character was measured again.
    EXPECT_EQ(runs.MeasureTo(INT64_MAX, measure), 5000000);
    EXPECT_TRUE(runs.Complete());
    EXPECT_EQ(counted.characters, 1000000u);
}

TEST(TextRuns, RunsPartAfterSpacesAndNeverInsideACharacter) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    // A repeat is 9 units, so unit 256 falls on the space after a "word" (28 * 9 + 4). A full run
    // of 256 would end in a letter; the cut has to come earlier, at 252 at the latest.
    std::u16string words;
    while (words.size() < 2000) words += u"word and ";
    // A repeat is 3 units. A second run of 256 units would end at 512 = 170 * 3 + 2, between the
    // halves of a pair.
    std::u16string pairs;
    while (pairs.size() < 2000) pairs += u"a\U0001F600";  // one unit, then a surrogate pair
    std::u16string marks;
    while (marks.size() < 2000) marks += u"e\u0301";
    for (const Case& c : {Case{"words", words}, Case{"surrogate_pairs", pairs}, Case{"combining_marks", marks}}) {
        SCOPED_TRACE(c.name);
        TextRuns runs;
        const SharedText text(c.text);
        runs.Reset(text);
        // One pixel for each unit makes a run's left edge equal to its first index, which the loop
        // below relies on.
        runs.MeasureTo(INT64_MAX, [](std::u16string_view part) {
            return TextRuns::Extent{int64_t(part.size()), int64_t(part.size())};
        });
        const auto all = runs.Overlapping(INT64_MIN, INT64_MAX);
        ASSERT_GT(all.size(), 1u);
        size_t next = 0;
        for (const TextRuns::Run& run : all) {
            // Each run starts where the one before ended; with the check after the loop, the runs
            // cover the text without gap or overlap.
            EXPECT_EQ(run.begin, next);
            EXPECT_LE(run.end - run.begin, TextRuns::MostCharacters);
            EXPECT_EQ(run.left, int64_t(run.begin));
            // The last run ends with the text, so there is no following unit to look at.
            if (run.end < c.text.size()) {
                const char16_t after = c.text[run.end];
                EXPECT_FALSE(after >= 0xDC00 && after <= 0xDFFF) << run.end;
                EXPECT_NE(after, u'\u0301') << run.end;
                if (c.text == words) {
                    EXPECT_EQ(c.text[run.end - 1], u' ') << run.end;
                }
            }
            next = run.end;
        }
        EXPECT_EQ(next, c.text.size());
    }
}

TEST(TextRuns, ARightToLeftTextIsOneRunUpToItsBound) {
    CountingMeasure counted;
    const TextRuns::Measure measure = [&](std::u16string_view part) { return counted(part); };
    struct Case {
        std::u16string text;
        bool whole;
    };
    const std::u16string hebrew = u"\u05D7\u05D3\u05E9\u05D5\u05EA ";
    std::u16string mixed;
    while (mixed.size() < 1001) mixed += u"News of the day " + hebrew;
    std::u16string marked(1001, u'x');
    marked[700] = u'\u200F';  // a right-to-left mark alone reorders the line
    // The loop stops just past the bound, by 6 units at most, so the text is too long to stay
    // whole although it is right-to-left.
    std::u16string tooLong;
    while (tooLong.size() <= TextRuns::MostWholeCharacters) tooLong += hebrew;
    for (const Case& c : {Case{mixed, true}, Case{marked, true}, Case{std::u16string(1001, u'x'), false},
                          Case{tooLong, false}}) {
        TextRuns runs;
        const SharedText text(c.text);
        runs.Reset(text);
        // Asking for a single pixel measures the first run, whose end tells whether the text was
        // kept whole.
        runs.MeasureTo(1, measure);
        ASSERT_EQ(runs.Overlapping(0, 1).size(), 1u);
        if (c.whole) {
            EXPECT_EQ(runs.Overlapping(0, 1)[0].end, c.text.size());
        } else {
            EXPECT_LE(runs.Overlapping(0, 1)[0].end, TextRuns::MostCharacters);
        }
    }
}

TEST(TextRuns, OverlappingFindsTheRunsOfAStretchAndTheTextEndsAtAZero) {
    TextRuns runs;
    // The zero and what follows are part of the string handed over, but not of the characters to
    // be measured.
    const SharedText text(std::u16string(600, u'x') + u'\0' + u"hidden");
    runs.Reset(text);
    EXPECT_EQ(runs.Characters().size(), 600u);
    EXPECT_TRUE(runs.Holds(text));
    // The same 600 visible characters are not enough to count as the text held.
    EXPECT_FALSE(runs.Holds(SharedText(std::u16string(600, u'x'))));
    // Drawn narrower than measured, as Wine draws some glyphs.
    runs.MeasureTo(INT64_MAX, [](std::u16string_view part) {
        return TextRuns::Extent{2 * int64_t(part.size()), int64_t(part.size())};
    });
    EXPECT_EQ(runs.MeasuredWidth(), 1200);
    EXPECT_EQ(runs.DrawnWidth(), 600);
    EXPECT_TRUE(runs.DrawnKnown());
    // Drawn at one pixel a character, the runs lie at [0, 256), [256, 512) and [512, 600), so 300
    // to 520 touches the last two.
    EXPECT_EQ(runs.OverlappingDrawn(300, 520).size(), 2u);
    EXPECT_EQ(runs.OverlappingDrawn(300, 520).front().drawnLeft, 256);
    // Runs of 256, 256 and 88 characters: pixels [0, 512), [512, 1024), [1024, 1200).
    EXPECT_EQ(runs.Overlapping(0, 1).size(), 1u);
    EXPECT_EQ(runs.Overlapping(511, 513).size(), 2u);
    EXPECT_EQ(runs.Overlapping(512, 1024).size(), 1u);
    // Stretches are half-open: one ending at 0 or starting at 1200 only touches the text's edge.
    EXPECT_EQ(runs.Overlapping(-100, 0).size(), 0u);
    EXPECT_EQ(runs.Overlapping(1200, 5000).size(), 0u);
    EXPECT_EQ(runs.Overlapping(1000, 5000).front().begin, 256u);
    // A run whose drawing could not be told is remembered.
    runs.Reset(text);
    // A drawn width of -1 says that it could not be told; the runs then stay incomplete, even when
    // asked for without limit.
    runs.MeasureDrawnTo(INT64_MAX, [](std::u16string_view part) { return TextRuns::Extent{int64_t(part.size()), -1}; });
    EXPECT_FALSE(runs.DrawnKnown());
    EXPECT_FALSE(runs.Complete());
}

}  // namespace
