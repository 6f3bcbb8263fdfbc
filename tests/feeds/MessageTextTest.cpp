// What a message shows of an item's cleaned text: nothing visible becomes
// "Feed not readable", and a long text is cut at a word with "…" after it.
#include "feeds/store/MessageText.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::u16string Repeat(std::u16string_view part, size_t times) {
    std::u16string text;
    for (size_t i = 0; i < times; ++i) text += part;
    return text;
}

std::u16string Units(size_t count, char16_t unit) { return std::u16string(count, unit); }

TEST(MessageText, TextWithNothingVisibleIsNotReadable) {
    const char16_t* const invisible[] = {
        u"",
        u" \t\r\n",
        u"\u0085",                      // next line
        u"\u00A0\u00A0",                // no-break spaces
        u"\u2028\u2029",                // line and paragraph separators
        u"\u200B\u200C\u200D\u2060",    // zero-width characters and the word joiner
        u"\uFEFF",                      // byte order mark
        u"\u3000\u1680\u202F\u205F",    // ideographic, ogham, narrow and math spaces
        u"\u00AD\u034F\u180E\uFE0F",    // soft hyphen, joiners, variation selectors
        u"\u202E\u2066\u061C",          // direction marks and embeddings
        u"\U000E0001\U000E007F",        // tag characters, beyond the basic plane
        u"\U0001D173 \u115F",           // musical formatting, a Hangul filler
        u"\u2800\u2800 \u2800",          // the blank Braille pattern
        u"\x01\x02\x1B\x1F",           // C0 controls
        u"\x08\u2800\x0E",              // both
    };
    for (const char16_t* text : invisible) EXPECT_EQ(MessageText(text), FeedNotReadableText);

    const char16_t* const visible[] = {
        u".", u"\u200Ba\u200B", u"\u05D0", u"\U0001F600", u"\xD800", u"\xDC00 ", u"\u00A0-\u00A0",
        u"\u2801", u"\x01" u"a", u"\x7F",
    };
    for (const char16_t* text : visible) EXPECT_EQ(MessageText(text), text);
}

TEST(MessageText, LongTextIsCutAtAWordWithAnEllipsis) {
    const std::u16string hebrewWords = Repeat(u"\u05E9\u05DC\u05D5\u05DD ", 20000);  // 100,000 units
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        {"at the limit", Units(1000, u'a'), Units(1000, u'a')},
        {"one over, no space", Units(1001, u'a'), Units(1000, u'a') + CutMark},
        {"last space inside", Units(990, u'a') + u" " + Units(20, u'b'), Units(990, u'a') + CutMark},
        {"spaces before the cut", Units(990, u'a') + u"   " + Units(20, u'b'), Units(990, u'a') + CutMark},
        {"space right after the limit", Units(1000, u'a') + u" b", Units(1000, u'a') + CutMark},
        {"space after the limit only", Units(1005, u'a') + u" b", Units(1000, u'a') + CutMark},
        {"leading space only", std::u16string(u" ").append(1500, u'a'), std::u16string(u" ").append(999, u'a') + CutMark},
        {"pair across the limit", Units(999, u'a') + u"\U0001F600" + Units(10, u'a'), Units(999, u'a') + CutMark},
        {"pair ending at the limit", Units(998, u'a') + u"\U0001F600" + Units(10, u'a'),
         Units(998, u'a') + u"\U0001F600" + CutMark},
        {"right-to-left words", hebrewWords, hebrewWords.substr(0, 999) + CutMark},
        {"a million units", Units(1000000, u'x'), Units(1000, u'x') + CutMark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string shown = MessageText(c.text);
        EXPECT_EQ(shown.size(), c.shown.size());
        EXPECT_TRUE(shown == c.shown);
        EXPECT_LE(shown.size(), MaxMessageTextUnits + 1);
    }
}

}  // namespace
