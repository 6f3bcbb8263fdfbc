// The UTF-8 conversions against the system's own, on text well formed or not: they convert most of
// it themselves and only hand the rest to the system, and must give the system's result.
#include "platform/WideText.h"
#include "text/Utf8Text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <random>
#include <string>

namespace {

// As the tool always converted a record: zero-terminated, less the terminator's unit.
std::u16string SystemUtf16(const std::string& bytes) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, nullptr, 0);
    std::u16string text(size_t(std::max(count, 0)), u'\0');
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), -1, AsWide(text.data()), count);
    if (!text.empty()) text.pop_back();
    return text;
}

std::string SystemUtf8(const std::u16string& text) {
    const int count = WideCharToMultiByte(CP_UTF8, 0, AsWide(text.data()), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(std::max(count, 0)), '\0');
    if (count > 0)
        WideCharToMultiByte(CP_UTF8, 0, AsWide(text.data()), int(text.size()), bytes.data(), count, nullptr, nullptr);
    return bytes;
}

// Pieces that make well-formed text, and bytes that break it: stray continuations, overlong and
// surrogate forms, truncated sequences, bytes that never occur.
const char* const BytePieces[] = {"a", "<p>", " ", "0123456789abcdef", "\xD0\xB6", "\xE6\x96\xB0", "\xF0\x9F\x98\x80",
    "\x80", "\xBF", "\xC0\xAF", "\xC1", "\xC2", "\xE0\x80\xAF", "\xE0\xA0", "\xED\xA0\x80", "\xED\x9F\xBF", "\xEF\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF5", "\xFF", "\xF0\x9F", "\xE6"};
const char16_t UnitPieces[] = {u'a', u' ', u'<', u'\u0416', u'\u00e9', u'\u65b0', u'\uffff', char16_t(0xD83D), char16_t(0xDE00), char16_t(0xD800)};

TEST(Utf8Text, DecodesAsTheSystemDoes) {
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const size_t pieces = random() % 24;
        for (size_t i = 0; i < pieces; ++i) bytes += BytePieces[random() % std::size(BytePieces)];
        // Appended after what is already there.
        std::u16string ours = u"x", theirs = u"x";
        AppendUtf16(ours, bytes);
        theirs += SystemUtf16(bytes);
        ASSERT_EQ(ours, theirs) << testing::PrintToString(bytes);
    }
}

TEST(Utf8Text, EncodesAsTheSystemDoes) {
    std::mt19937 random(4);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text;
        const size_t units = random() % 48;
        for (size_t i = 0; i < units; ++i) text += UnitPieces[random() % (round % 2 ? 4 : std::size(UnitPieces))];
        std::string ours = "x", theirs = "x";
        AppendUtf8(ours, text);
        theirs += SystemUtf8(text);
        ASSERT_EQ(ours, theirs) << testing::PrintToString(text);
    }
}

}  // namespace
