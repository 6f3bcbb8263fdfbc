// Runs against the platform's conversion: MultiByteToWideChar under Windows, our own decoders natively.
// The same expectations hold for both.
#include "platform/CodePageConversion.h"
#include "text/FeedTextDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct DecodeCase {
    std::string bytes;  // a zero byte is appended as the download does
    std::u16string text;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << testing::PrintToString(c.bytes); }

class DecodeFeedTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFeedTextTest, GivesTheText) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(DecodeFeedText(reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size()), GetParam().text);
}

const std::string Cp1251 = "<?xml version='1.0' encoding='windows-1251'?>";
const std::string Utf7 = "<?xml version='1.0' encoding='UTF-7'?>";

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFeedTextTest, testing::Values(
    DecodeCase{"", u""},
    DecodeCase{"\xEF\xBB\xBF", u""},
    // The mark is skipped; the declaration is not examined after it.
    DecodeCase{"\xEF\xBB\xBF" + Cp1251 + "\xC3\xA9", u"<?xml version='1.0' encoding='windows-1251'?>\u00e9"},
    DecodeCase{"<r>\xD0\x96\xF0\x9F\x98\x80</r>", u"<r>\u0416\U0001F600</r>"},
    // Any other name: the system's ANSI code page (Windows-1252 here).
    DecodeCase{Cp1251 + "\xE9\x80\x9F\x81", u"<?xml version='1.0' encoding='windows-1251'?>\u00e9\u20ac\u0178\u0081"},
    DecodeCase{Utf7 + "+BBYEMA-x +- y", u"<?xml version='1.0' encoding='UTF-7'?>\u0416\u0430x + y"},
    // Invalid bytes never fail the conversion.
    DecodeCase{"a\xFF" "b\x80" "c", u"a\ufffdb\ufffdc"},
    // The first zero byte ends the document.
    DecodeCase{"ab\0cd"s, u"ab"},
    DecodeCase{"\0<rss/>"s, u""},
    // UTF-16 after its marks, up to the first zero code unit.
    DecodeCase{"\xFF\xFE<\0r\0\x16\x04/\0>\0"s, u"<r\u0416/>"},
    DecodeCase{"\xFE\xFF\0<\0r\x04\x16\0/\0>"s, u"<r\u0416/>"},
    DecodeCase{"\xFF\xFE=\xD8\0\xDE"s, u"\U0001F600"},
    DecodeCase{"\xFF\xFE" "a\0\0\0b\0"s, u"a"},
    DecodeCase{"\xFF\xFE" "a\0=\xD8" "b\0"s, u"a\ufffdb"},
    DecodeCase{"\xFF\xFE" "a\0\0\xDC"s, u"a\ufffd"},
    DecodeCase{"\xFF\xFE" "a\0b"s, u"a\ufffd"},
    DecodeCase{"\xFE\xFF"s, u""}));

struct ConvertCase {
    uint32_t codePage;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.codePage << " " << testing::PrintToString(c.bytes); }

class ConvertCodePageTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertCodePageTest, GivesTheText) {
    EXPECT_EQ(ConvertCodePageToUtf16(GetParam().codePage, GetParam().bytes.c_str()), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Utf8, ConvertCodePageTest, testing::Values(
    ConvertCase{CodePageUtf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00e9\u20ac\U0001F600"},
    ConvertCase{CodePageUtf8, "\x80x", u"\ufffdx"},
    ConvertCase{CodePageUtf8, "\xC3x", u"\ufffdx"},
    ConvertCase{CodePageUtf8, "x\xE2\x82", u"x\ufffd"},
    ConvertCase{CodePageUtf8, "\xC0\xAFx", u"\ufffd\ufffdx"},
    ConvertCase{CodePageUtf8, "\xF5x", u"\ufffdx"}));

INSTANTIATE_TEST_SUITE_P(Utf7, ConvertCodePageTest, testing::Values(
    ConvertCase{CodePageUtf7, "Hi Mom -+Jjo--!", u"Hi Mom -\u263a-!"},
    ConvertCase{CodePageUtf7, "+ZeVnLIqe-", u"\u65e5\u672c\u8a9e"},
    ConvertCase{CodePageUtf7, "a+-b", u"a+b"},
    ConvertCase{CodePageUtf7, "+AGEAYgBj x", u"abc x"},
    ConvertCase{CodePageUtf7, "<a href=\"x\">", u"<a href=\"x\">"}));

INSTANTIATE_TEST_SUITE_P(Ansi, ConvertCodePageTest, testing::Values(
    ConvertCase{CodePageAnsi, "\x80\x8A\x9F\xA0\xE9\xFF", u"\u20ac\u0160\u0178\u00a0\u00e9\u00ff"},
    ConvertCase{CodePageAnsi, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008d\u008f\u0090\u009d"}));

}  // namespace
