/*
 * Checks how a feed's encoding is chosen and named. Three tables of documents run through one
 * parameterised test, which compares code page, mark length and unknown name; they expect a byte
 * order mark to come first, then the zero bytes of UTF-16, the served charset, the declaration,
 * and last UTF-8. The other tests take single steps: finding a code page by name and a name by
 * code page, reading the charset out of a content type, turning ISO-2022-JP into EUC-JP, and
 * wording the encoding's name for display.
 */
#include "platform/CodePageConversion.h"
#include "text/CharsetTable.h"
#include "text/ContentTypeCharset.h"
#include "text/FeedTextDecoder.h"
#include "text/Iso2022JpToEucJp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One document and the choice expected for it. A row that leaves unknownName out still checks that
// no unknown name is reported.
struct DetectCase {
    std::string bytes;  // the document; a zero byte is appended as the download does
    uint32_t codePage;
    int16_t markLength;
    std::string contentType = {};
    std::string unknownName = {};
};

// GoogleTest finds this overload by the argument's type; without it a failing row would be printed
// as the raw memory of the struct.
void PrintTo(const DetectCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.bytes) << " served as " << testing::PrintToString(c.contentType);
}

// The pointer holds while the string lives unchanged. The zero byte that c_str guarantees at the
// end is what stops Iso2022JpToEucJp, which is given no length.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

class DetectFeedEncodingTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectFeedEncodingTest, ChoosesTheEncodingAndMark) {
    const DetectCase& c = GetParam();
    // The size leaves out the closing zero byte, and that matters: the three bytes 3C 00 3F are
    // expected as UTF-8, although the zero behind them would complete the pattern of UTF-16.
    const FeedEncoding encoding = DetectFeedEncoding(Bytes(c.bytes), c.bytes.size(), c.contentType);
    EXPECT_EQ(encoding.codePage, c.codePage);
    EXPECT_EQ(encoding.markLength, c.markLength);
    EXPECT_EQ(encoding.unknownName, c.unknownName);
    // Asked again without a size: a mark cut short, such as EF BB, must give 0 here too.
    EXPECT_EQ(GetByteOrderMarkLength(Bytes(c.bytes)), c.markLength);
}

constexpr uint32_t Utf8 = CodePageUtf8, Utf7 = CodePageUtf7, Ansi = CodePageAnsi;
constexpr uint32_t Utf16Le = CodePageUtf16Le, Utf16Be = CodePageUtf16Be;
using namespace std::string_literals;

// The s suffix keeps rows with zero bytes whole, where a plain literal would end at the first
// zero. The letters abc stand in a literal of their own because a hex escape takes in all hex
// digits that follow it. A mark must be complete to count, so EF BB BE gives UTF-8 with length 0.
INSTANTIATE_TEST_SUITE_P(Marks, DetectFeedEncodingTest, testing::Values(
    DetectCase{"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss/>", Utf8, 3},
    DetectCase{"\xEF\xBB\xBF" "abc", Utf8, 3, "text/xml; charset=koi8-r"},
    DetectCase{"\xFE\xFF\x00<"s, Utf16Be, 2},
    DetectCase{"\xFF\xFE<\x00"s, Utf16Le, 2},
    DetectCase{"\xFF\xFE<?xml encoding='windows-1251'?>", Utf16Le, 2, "text/xml; charset=windows-1251"},
    // Without a mark, the zero bytes of "<?" tell UTF-16 and its order.
    DetectCase{"<\0?\0x\0m\0l\0"s, Utf16Le, 0, "text/xml; charset=windows-1251"},
    DetectCase{"\0<\0?\0x"s, Utf16Be, 0},
    DetectCase{"<\0?"s, Utf8, 0},
    DetectCase{"\xEF\xBB", Utf8, 0},
    DetectCase{"\xEF\xBB\xBE", Utf8, 0},
    DetectCase{"\xFE", Utf8, 0},
    DetectCase{"", Utf8, 0}));

// The parameter's name matches in any case and with blanks around its equals sign. In the last row
// nothing known is served and nothing declared: the choice falls to UTF-8, and the served
// x-klingon is not reported as an unknown name.
INSTANTIATE_TEST_SUITE_P(Served, DetectFeedEncodingTest, testing::Values(
    // What the answer says outweighs what the document declares.
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", 20866, 0, "text/xml; charset=koi8-r"},
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", Utf8, 0, "application/rss+xml;charset=UTF-8"},
    DetectCase{"<rss/>", 28592, 0, "text/xml; charset=\"ISO-8859-2\""},
    DetectCase{"<rss/>", 932, 0, "text/xml ; Charset = shift_jis ; q=1"},
    DetectCase{"<rss/>", Utf7, 0, "text/xml; charset=utf-7"},
    // Served UTF-16 over bytes without a mark reads them as UTF-8, as a declared one does.
    DetectCase{"<?xml version='1.0'?><rss/>", Utf8, 0, "text/xml; charset=utf-16"},
    // An answer that names no known set leaves the choice to the document.
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", 1251, 0, "text/xml"},
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", 1251, 0, "text/xml; charset=x-klingon"},
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", 1251, 0, "text/xml; charset="},
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?><rss/>", 1251, 0, "text/xml; format=koi8-r"},
    DetectCase{"<rss/>", Utf8, 0, "text/xml; charset=x-klingon"}));

// The byte after the equals sign opens the name and its next occurrence closes it. In
// encoding=xUTF-7x that gives UTF-7; in encoding=UTF-7 the opening byte is U, no second U follows,
// and the document stays UTF-8. A closed name that is not known, even an empty one, means the
// system's code page instead.
INSTANTIATE_TEST_SUITE_P(Declarations, DetectFeedEncodingTest, testing::Values(
    DetectCase{"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss/>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='Utf-8'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-16'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='utf-16le'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-7'?>", Utf7, 0},
    DetectCase{"<?xml version=\"1.0\" encoding=\"utf-7\"?>", Utf7, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF8'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding=' UTF-8 '?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='ISO-8859-1'?>", 1252, 0},
    DetectCase{"<?xml version='1.0' encoding='koi8-r'?>", 20866, 0},
    DetectCase{"<?xml version='1.0' encoding='windows-1251'?>", 1251, 0},
    DetectCase{"<?xml version='1.0' encoding='EUC-JP'?>", 20932, 0},
    DetectCase{"<?xml version='1.0' encoding='iso-2022-jp'?>", 50220, 0},
    DetectCase{"<?xml version='1.0' encoding='GB2312'?>", 936, 0},
    // Unknown names: the system's code page, and the name kept to be shown.
    DetectCase{"<?xml version='1.0' encoding=''?>", Ansi, 0, "", ""},
    DetectCase{"<?xml version='1.0' encoding='UTF-8\xC2\xA0'?>", Ansi, 0, "", "UTF-8\xC2\xA0"},
    DetectCase{"<?xml version='1.0' encoding='ISO-8859-16'?>", Ansi, 0, "", "ISO-8859-16"},
    DetectCase{"<?xml version='1.0' encoding='" + std::string(50, 'x') + "'?>", Ansi, 0, "",
               std::string(MaxShownCharsetName, 'x') + "..."},
    // The byte after "=" is the delimiter, whatever it is.
    DetectCase{"<?xml encoding=xUTF-7x?>", Utf7, 0},
    DetectCase{"<?xml encoding=UTF-7 ?>", Utf8, 0},
    // A missing closing delimiter lets the name run on to the next one.
    DetectCase{"<?xml encoding=\"UTF-7?><rss a=\"b\"/>", Ansi, 0, "", "UTF-7?><rss a="},
    DetectCase{"<?xml version='1.0' encoding=", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding=\"", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding=\"UTF-7", Utf8, 0},
    // Anything but "<?xml" at offset 0: UTF-8, whatever follows.
    DetectCase{"\n<?xml version='1.0' encoding='UTF-7'?>", Utf8, 0},
    DetectCase{" <?xml version='1.0' encoding='UTF-7'?>", Utf8, 0},
    DetectCase{"<?XML version='1.0' encoding='UTF-7'?>", Utf8, 0},
    DetectCase{"<?xm", Utf8, 0},
    DetectCase{"<rss><item>encoding='UTF-7'</item></rss>", Utf8, 0},
    // The first "encoding=" anywhere in the document counts; blanks around "=" hide it.
    DetectCase{"<?xml version='1.0'?><rss><item>encoding=\"UTF-7\"</item></rss>", Utf7, 0},
    DetectCase{"<?xml version='1.0'?><rss/>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding = 'UTF-7'?><rss/>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding ='x'?><a>encoding='utf-7'</a>", Utf7, 0},
    DetectCase{"<?xml version='1.0' encoding='koi8-r'?><a>encoding='UTF-7'</a>", 20866, 0},
    DetectCase{"<?xml version='1.0' ENCODING='UTF-7'?>", Utf8, 0},
    // Nothing after the first zero byte is looked at.
    DetectCase{"<?xml version='1.0'?>\0 encoding='UTF-7'"s, Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-7\0'"s, Utf8, 0}));

struct CharsetCase {
    const char* name;
    uint32_t codePage;  // 0: no row knows the name
};

void PrintTo(const CharsetCase& c, std::ostream* os) { *os << c.name; }

class CharsetTableTest : public testing::TestWithParam<CharsetCase> {};

// The name UTF-16BE is expected to give 65001, which is UTF-8, because a declaration that can be
// read byte by byte is not in UTF-16. Blanks, tabs and line ends around a name are dropped, but a
// no-break space or a semicolon makes it unknown.
TEST_P(CharsetTableTest, FindsTheCodePage) {
    const std::optional<uint32_t> found = FindCharsetCodePage(GetParam().name);
    EXPECT_EQ(found.value_or(0), GetParam().codePage);
}

// Names and aliases as publishers write them, a few for each code page.
INSTANTIATE_TEST_SUITE_P(Names, CharsetTableTest, testing::Values(
    CharsetCase{"UTF-8", 65001}, CharsetCase{"utf8", 65001}, CharsetCase{"UTF-16BE", 65001},
    CharsetCase{"UTF-7", 65000},
    CharsetCase{"windows-1250", 1250}, CharsetCase{"CP1251", 1251}, CharsetCase{"x-cp1251", 1251},
    CharsetCase{"ISO-8859-1", 1252}, CharsetCase{"latin1", 1252}, CharsetCase{"US-ASCII", 1252},
    CharsetCase{"windows-1253", 1253}, CharsetCase{"ISO-8859-9", 1254}, CharsetCase{"windows-1255", 1255},
    CharsetCase{"windows-1256", 1256}, CharsetCase{"windows-1257", 1257}, CharsetCase{"windows-1258", 1258},
    CharsetCase{"windows-874", 874}, CharsetCase{"TIS-620", 874},
    CharsetCase{"ISO-8859-2", 28592}, CharsetCase{"iso_8859-3:1988", 28593}, CharsetCase{"latin4", 28594},
    CharsetCase{"ISO-8859-5", 28595}, CharsetCase{"ISO-8859-6", 28596}, CharsetCase{"ISO-8859-7", 28597},
    CharsetCase{"ISO-8859-8-I", 28598}, CharsetCase{"ISO-8859-13", 28603}, CharsetCase{"ISO-8859-15", 28605},
    CharsetCase{"KOI8-R", 20866}, CharsetCase{"koi8-u", 21866}, CharsetCase{"IBM866", 866},
    CharsetCase{"Shift_JIS", 932}, CharsetCase{"x-sjis", 932}, CharsetCase{"Windows-31J", 932},
    CharsetCase{"EUC-JP", 20932}, CharsetCase{"ISO-2022-JP", 50220},
    CharsetCase{"GB2312", 936}, CharsetCase{"GBK", 936}, CharsetCase{"GB18030", 54936},
    CharsetCase{"Big5", 950}, CharsetCase{"EUC-KR", 949}, CharsetCase{"ks_c_5601-1987", 949},
    CharsetCase{"\t koi8-r \r\n", 20866},
    CharsetCase{"ISO-8859-10", 0}, CharsetCase{"ISO-8859-16", 0}, CharsetCase{"koi8-r;", 0},
    CharsetCase{"koi8 r", 0}, CharsetCase{"", 0}, CharsetCase{"\xC2\xA0utf-8", 0}));

// Several names can share a code page, as GB2312 and GBK share 936, so the way back settles on
// one. A number without a name, here 1361, is spelt out.
TEST(CharsetNameTest, NamesEachCodePageAsPublishersDo) {
    EXPECT_EQ(CharsetName(1251), "windows-1251");
    EXPECT_EQ(CharsetName(20866), "KOI8-R");
    EXPECT_EQ(CharsetName(932), "Shift_JIS");
    EXPECT_EQ(CharsetName(28592), "ISO-8859-2");
    EXPECT_EQ(CharsetName(CodePageUtf16Be), "UTF-16BE");
    EXPECT_EQ(CharsetName(1361), "code page 1361");
}

// A semicolon inside quotes does not split parameters, so the charset=x within q is passed over
// and big5 found. Of two charsets the first counts. Inside quotes a backslash escapes the next
// character, and a missing closing quote lets the value run to the end.
TEST(ContentTypeCharsetTest, ReadsTheParameter) {
    const std::pair<const char*, const char*> cases[] = {
        {"text/xml; charset=koi8-r", "koi8-r"},
        {"text/xml;charset=\"windows-1251\"", "windows-1251"},
        {"text/xml; CHARSET = utf-8 ", "utf-8"},
        {"text/xml; q=\"a;charset=x\"; charset=big5", "big5"},
        {"text/xml; charset=\"a\\\"b\"", "a\"b"},
        {"text/xml; charset=gbk; charset=big5", "gbk"},
        {"text/xml; charset=\"unterminated", "unterminated"},
        {"text/xml; charset", ""},
        {"text/xml; ;charset=euc-kr", "euc-kr"},
        {"text/xml; mycharset=koi8-r", ""},
        {"text/xml", ""},
        {"", ""},
    };
    for (const auto& [contentType, charset] : cases) EXPECT_EQ(ContentTypeCharset(contentType), charset) << contentType;
}

// Two-byte characters get the high bit set on both bytes: 46 7C becomes C6 FC. JIS X 0212 pairs
// take 8F in front, and half-width katakana 8E, so 31 becomes 8E B1. A chosen set lasts across a
// line feed.
TEST(Iso2022JpToEucJpTest, TurnsEachSetIntoEucJp) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\x1B$BF|K\\\x1B(Bb", "a\xC6\xFC\xCB\xDC" "b"},             // JIS X 0208
        {"\x1B$@F|\x1B(J~", "\xC6\xFC~"},                             // the 1978 set, then Roman as ASCII
        {"\x1B$(D0!\x1B(B", "\x8F\xB0\xA1"},                          // JIS X 0212
        {"\x1B(I1_\x1B(B", "\x8E\xB1\x8E\xDF"},                       // half-width katakana
        {"\x0E" "1\x0F" "1", "\x8E\xB1" "1"},                         // katakana by shifts
        {"\xB1", "\x8E\xB1"},                                         // eight-bit katakana
        {"\x1B$BF|\nK\\", "\xC6\xFC\n\xCB\xDC"},                      // controls pass as they are
        {"\x1B$BF", "?"},                                             // a character cut short
        {"\x1B$BF\x1B(Bx", "?x"},
        {"\x1B$Ax\x1B", "?$Ax?"},                                     // escapes no set answers
        {"\x80\xFF", "??"},
        {"\x1B(I\x60", "?"},
    };
    // Half a character gives one question mark, and so does 60 in the katakana set, which ends at
    // 5F. For an unknown escape the mark replaces the escape byte alone and the characters after
    // it stay as text.
    for (const auto& [jis, euc] : cases) EXPECT_EQ(Iso2022JpToEucJp(Bytes(jis)), euc) << testing::PrintToString(jis);
}

TEST(FeedEncodingNameTest, NamesWhatIsNotUtf8) {
    // The system's code page differs between machines, so the expected ending is built from it.
    // Copying char by char into UTF-16 is right for ASCII names.
    const std::u16string system = [] {
        const std::string name = CharsetName(SystemCodePage());
        return std::u16string(name.begin(), name.end());
    }();
    FeedEncoding encoding;
    // A fresh FeedEncoding stands for UTF-8, which gets no name.
    EXPECT_EQ(FeedEncodingName(encoding), u"");
    encoding.codePage = 20866;
    EXPECT_EQ(FeedEncodingName(encoding), u"KOI8-R");
    encoding.codePage = CodePageUtf16Le;
    EXPECT_EQ(FeedEncodingName(encoding), u"UTF-16LE");
    encoding.codePage = CodePageAnsi;
    encoding.unknownName = "x-klingon";
    EXPECT_EQ(FeedEncodingName(encoding), u"unknown encoding \"x-klingon\" read as " + system);
    // The feed's own bytes are never shown as they are: no quote, control or non-ASCII byte.
    encoding.unknownName = "a\"b\x1B\n\xC3\xA9 c";
    // Five bytes are replaced after the b: escape, line feed, C3, A9 and the blank. The accented
    // letter gives two question marks because bytes are replaced, not characters.
    EXPECT_EQ(FeedEncodingName(encoding), u"unknown encoding \"a?b?????c\" read as " + system);
}

}  // namespace
