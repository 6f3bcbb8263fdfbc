/*
 * Checks how the code page of a feed and the length of its byte order mark are found from the raw
 * bytes. Each case holds a document and both expected answers, and one parameterised test asks the
 * two functions separately about the same bytes. The first group of cases covers marks, whole and
 * cut short; the second covers documents without a mark, where the XML declaration or the default
 * decides.
 */
#include "text/FeedTextDecoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DetectCase {
    std::string bytes;  // the document; a zero byte is appended as the download does
    uint32_t codePage;
    int16_t markLength;
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << testing::PrintToString(c.bytes); }

// The functions under test get no length, so they depend on the zero byte that c_str() guarantees
// at the end. The pointer is good only while the string lives and is unchanged.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

class DetectFeedCodePageTest : public testing::TestWithParam<DetectCase> {};

TEST_P(DetectFeedCodePageTest, ChoosesTheCodePageAndMark) {
    EXPECT_EQ(DetectFeedCodePage(Bytes(GetParam().bytes)), GetParam().codePage);
    EXPECT_EQ(GetByteOrderMarkLength(Bytes(GetParam().bytes)), GetParam().markLength);
}

constexpr uint32_t Utf8 = CodePageUtf8, Utf7 = CodePageUtf7, Ansi = CodePageAnsi;
using namespace std::string_literals;

// A mark outranks the declaration: the first case names windows-1251 and still expects UTF-8. The
// two UTF-16 marks also report UTF-8, so only the mark length of 2 sets them apart from a plain
// document. An incomplete mark counts as none. Cases with a zero byte inside need the s suffix, or
// the string would end there.
INSTANTIATE_TEST_SUITE_P(Marks, DetectFeedCodePageTest, testing::Values(
    DetectCase{"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1251\"?><rss/>", Utf8, 3},
    DetectCase{"\xEF\xBB\xBF" "abc", Utf8, 3},
    DetectCase{"\xFE\xFF\x00<"s, Utf8, 2},
    DetectCase{"\xFF\xFE<\x00"s, Utf8, 2},
    DetectCase{"\xFF\xFE<?xml encoding='UTF-7'?>", Utf8, 2},
    DetectCase{"\xEF\xBB", Utf8, 0},
    DetectCase{"\xEF\xBB\xBE", Utf8, 0},
    DetectCase{"\xFE", Utf8, 0},
    DetectCase{"", Utf8, 0}));

// A closed name other than UTF-8, UTF-16 or UTF-7 selects the ANSI code page, even an empty one or
// "UTF8" without its hyphen; a name that is never closed falls back to UTF-8. In encoding=UTF-7 ?>
// the delimiter is the "U", which does not come again, so the result is UTF-8. In the case with
// <rss a="b"/> the name runs on to the quote after a=, becomes UTF-7?><rss a= and selects ANSI.
INSTANTIATE_TEST_SUITE_P(Declarations, DetectFeedCodePageTest, testing::Values(
    DetectCase{"<?xml version=\"1.0\" encoding=\"utf-8\"?><rss/>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='Utf-8'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-16'?>", Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-7'?>", Utf7, 0},
    DetectCase{"<?xml version=\"1.0\" encoding=\"utf-7\"?>", Utf7, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF8'?>", Ansi, 0},
    DetectCase{"<?xml version='1.0' encoding='ISO-8859-1'?>", Ansi, 0},
    DetectCase{"<?xml version='1.0' encoding='koi8-r'?>", Ansi, 0},
    DetectCase{"<?xml version='1.0' encoding=''?>", Ansi, 0},
    DetectCase{"<?xml version='1.0' encoding=' UTF-8'?>", Ansi, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-8\xC2\xA0'?>", Ansi, 0},
    // The byte after "=" is the delimiter, whatever it is.
    DetectCase{"<?xml encoding=xUTF-7x?>", Utf7, 0},
    DetectCase{"<?xml encoding=UTF-7 ?>", Utf8, 0},
    // A missing closing delimiter lets the name run on to the next one.
    DetectCase{"<?xml encoding=\"UTF-7?><rss a=\"b\"/>", Ansi, 0},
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
    DetectCase{"<?xml version='1.0' encoding='koi8-r'?><a>encoding='UTF-7'</a>", Ansi, 0},
    DetectCase{"<?xml version='1.0' ENCODING='UTF-7'?>", Utf8, 0},
    // Nothing after the first zero byte is looked at.
    DetectCase{"<?xml version='1.0'?>\0 encoding='UTF-7'"s, Utf8, 0},
    DetectCase{"<?xml version='1.0' encoding='UTF-7\0'"s, Utf8, 0}));

}  // namespace
