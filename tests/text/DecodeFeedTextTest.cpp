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
    std::string contentType = {};
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.bytes) << " served as " << testing::PrintToString(c.contentType);
}

class DecodeFeedTextTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFeedTextTest, GivesTheText) {
    const std::string& bytes = GetParam().bytes;
    EXPECT_EQ(DecodeFeedText(reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size(), GetParam().contentType),
              GetParam().text);
}

const std::string Cp1251 = "<?xml version='1.0' encoding='windows-1251'?>";
const std::string Unknown = "<?xml version='1.0' encoding='x-klingon'?>";
const std::string Utf7 = "<?xml version='1.0' encoding='UTF-7'?>";

// The blanks that stand for the encoding of one of these declarations, its space before it kept.
std::u16string Blanked(const std::string& declaration) { return u" " + std::u16string(declaration.size() - 22, u' '); }

INSTANTIATE_TEST_SUITE_P(Cases, DecodeFeedTextTest, testing::Values(
    DecodeCase{"", u""},
    DecodeCase{"\xEF\xBB\xBF", u""},
    // The mark is skipped; the declaration is not examined after it.
    DecodeCase{"\xEF\xBB\xBF" + Cp1251 + "\xC3\xA9", u"<?xml version='1.0'" + Blanked(Cp1251) + u"?>\u00e9"},
    DecodeCase{"<r>\xD0\x96\xF0\x9F\x98\x80</r>", u"<r>\u0416\U0001F600</r>"},
    // A name no row knows: the system's ANSI code page (Windows-1252 here).
    DecodeCase{Unknown + "\xE9\x80\x9F\x81", u"<?xml version='1.0'" + Blanked(Unknown) + u"?>\u00e9\u20ac\u0178\u0081"},
    // The served charset outweighs the declaration; a mark outweighs both.
    DecodeCase{Cp1251 + "\xC3\xA9", u"<?xml version='1.0'" + Blanked(Cp1251) + u"?>\u00e9", "text/xml; charset=utf-8"},
    DecodeCase{"\xEF\xBB\xBF\xC3\xA9", u"\u00e9", "text/xml; charset=windows-1252"},
    DecodeCase{"\xE9", u"\u00e9", "text/xml; charset=iso-8859-1"},
    // UTF-16 without a mark, told by the zero bytes of "<?".
    DecodeCase{"<\0?\0x\0\x16\x04"s, u"<?x\u0416", "text/xml; charset=windows-1251"},
    DecodeCase{"\0<\0?\x04\x16"s, u"<?\u0416"},
    DecodeCase{Utf7 + "+BBYEMA-x +- y", u"<?xml version='1.0'" + Blanked(Utf7) + u"?>\u0416\u0430x + y"},
    // A lone surrogate spelt in UTF-7; a pair stays.
    DecodeCase{Utf7 + "+2ADYPd4A-", u"<?xml version='1.0'" + Blanked(Utf7) + u"?>\ufffd\U0001F600"},
    // A zero spelt in UTF-7 ends the text as a zero byte does.
    DecodeCase{Utf7 + "a+AGEAAABi-c", u"<?xml version='1.0'" + Blanked(Utf7) + u"?>aa"},
    // The text's declaration names no encoding that it is no longer in; UTF-8 and UTF-16 stay.
    DecodeCase{"<?xml version=\"1.0\"\tencoding = \"koi8-r\" standalone=\"yes\"?><a/>",
               u"<?xml version=\"1.0\"\t" + std::u16string(19, u' ') + u" standalone=\"yes\"?><a/>"},
    DecodeCase{"<?xml version='1.0' encoding='Utf-8'?><a/>", u"<?xml version='1.0' encoding='Utf-8'?><a/>"},
    DecodeCase{"<?xml version='1.0' encoding='UTF-16'?><a/>", u"<?xml version='1.0' encoding='UTF-16'?><a/>"},
    DecodeCase{"\xFF\xFE<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0k\0'\0?\0>\0"s, u"<?xml             ?>"},
    DecodeCase{"<?xml version='1.0'?><a>encoding='koi8-r'</a>", u"<?xml version='1.0'?><a>encoding='koi8-r'</a>"},
    DecodeCase{"<?xml version='1.0' encoding='koi8-r'", u"<?xml version='1.0' encoding='koi8-r'"},
    DecodeCase{"<?xml version='1.0' encoding='koi8-r?>", u"<?xml version='1.0' encoding='koi8-r?>"},
    DecodeCase{"<?xml version='1.0' xencoding='koi8-r'?>", u"<?xml version='1.0' xencoding='koi8-r'?>"},
    DecodeCase{"<?xml version='1.0' encoding=koi8-r?>", u"<?xml version='1.0' encoding=koi8-r?>"},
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

#ifdef _WIN32
// Each code page of the table through the platform's conversion, declared and served.
struct LegacyCase {
    const char* name;
    std::string bytes;
    std::u16string text;
};

void PrintTo(const LegacyCase& c, std::ostream* os) { *os << c.name; }

class LegacyCodePageTest : public testing::TestWithParam<LegacyCase> {};

TEST_P(LegacyCodePageTest, DecodesDeclaredAndServed) {
    const LegacyCase& c = GetParam();
    const std::string declaration = std::string("<?xml version='1.0' encoding='") + c.name + "'?>";
    const std::string declared = declaration + c.bytes;
    EXPECT_EQ(DecodeFeedText(reinterpret_cast<const unsigned char*>(declared.c_str()), declared.size()),
              u"<?xml version='1.0'" + std::u16string(declaration.size() - 21, u' ') + u"?>" + c.text);
    EXPECT_EQ(DecodeFeedText(reinterpret_cast<const unsigned char*>(c.bytes.c_str()), c.bytes.size(),
                             std::string("text/xml; charset=") + c.name),
              c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, LegacyCodePageTest, testing::Values(
    LegacyCase{"windows-1250", "\x8A\xE8", u"\u0160\u010d"},
    LegacyCase{"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
    LegacyCase{"windows-1252", "\x80\x93", u"\u20ac\u201c"},
    LegacyCase{"windows-1253", "\xC1\xE8\xDE\xED\xE1", u"\u0391\u03b8\u03ae\u03bd\u03b1"},
    LegacyCase{"windows-1254", "\xDE\xFD\xF0", u"\u015e\u0131\u011f"},
    LegacyCase{"windows-1255", "\xF9\xEC\xE5\xED", u"\u05e9\u05dc\u05d5\u05dd"},
    LegacyCase{"windows-1256", "\xC7\xE1", u"\u0627\u0644"},
    LegacyCase{"windows-1257", "\xD0\xE0", u"\u0160\u0105"},
    LegacyCase{"windows-1258", "\xC3\x80", u"\u0102\u20ac"},
    LegacyCase{"windows-874", "\xA1", u"\u0e01"},
    LegacyCase{"ISO-8859-2", "\xA9\xE8", u"\u0160\u010d"},
    LegacyCase{"ISO-8859-5", "\xBF\xE0", u"\u041f\u0440"},
    LegacyCase{"ISO-8859-7", "\xC1", u"\u0391"},
    LegacyCase{"ISO-8859-15", "\xA4", u"\u20ac"},
    LegacyCase{"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
    LegacyCase{"KOI8-U", "\xA4", u"\u0454"},
    LegacyCase{"Shift_JIS", "\x93\xFA\x96\x7B", u"\u65e5\u672c"},
    LegacyCase{"EUC-JP", "\xC6\xFC\xCB\xDC", u"\u65e5\u672c"},
    LegacyCase{"ISO-2022-JP", "\x1B$BF|K\\\x1B(B", u"\u65e5\u672c"},
    LegacyCase{"GB2312", "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587"},
    LegacyCase{"GB18030", "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587"},
    LegacyCase{"Big5", "\xA4\xA4\xA4\xE5", u"\u4e2d\u6587"},
    LegacyCase{"EUC-KR", "\xC7\xD1\xB1\xB9", u"\ud55c\uad6d"}));
#else
TEST(LegacyCodePageTest, ReadsAsTheSystemsCodePageWithoutWindows) {
    const std::string bytes = "\xCF\xF0";
    EXPECT_EQ(DecodeFeedText(reinterpret_cast<const unsigned char*>(bytes.c_str()), bytes.size(),
                             "text/xml; charset=windows-1251"),
              u"\u00cf\u00f0");
}
#endif

INSTANTIATE_TEST_SUITE_P(Ansi, ConvertCodePageTest, testing::Values(
    ConvertCase{CodePageAnsi, "\x80\x8A\x9F\xA0\xE9\xFF", u"\u20ac\u0160\u0178\u00a0\u00e9\u00ff"},
    ConvertCase{CodePageAnsi, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008d\u008f\u0090\u009d"}));

}  // namespace
