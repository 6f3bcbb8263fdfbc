// The parser may read a body's bytes in place of its decoded text only when
// it provably reads the same text from them.
#include "feeds/formats/ParserBytes.h"
#include <gtest/gtest.h>

namespace {

// One row: a body's bytes, the text decoded from them, and whether ParserReadsBytesAsText must
// accept the pair.
struct BytesCase {
    const char* name;
    // A view made from a plain literal ends at its first zero, so aZeroByte passes its length: 3
    // for <a>, 1 for the zero and 4 for </a> make 8.
    std::string_view bytes;
    std::u16string_view text;
    // False does not always mean that the two differ: in declaredLatin1 they agree character for
    // character, and the declared encoding alone rules the bytes out.
    bool same;
};

// In decodedOtherwise the bytes c3 a9 are valid UTF-8 for one character, U+00E9, but the text
// holds two, as a Latin-1 reading gives, so valid bytes alone are not enough.
const BytesCase BytesCases[] = {
    {"ascii", "<rss/>", u"<rss/>", true},
    {"utf8", "<a>\xd0\x9d\xc3\xa9\xe2\x82\xac</a>", u"<a>\u041d\u00e9\u20ac</a>", true},
    {"beyondTheBasicPlane", "<a>\xf0\x9f\x93\xb0</a>", u"<a>\U0001F4F0</a>", true},
    {"declaredUtf8", "<?xml version='1.0' encoding = 'UTF-8'?><a/>", u"<?xml version='1.0' encoding = 'UTF-8'?><a/>",
     true},
    {"declaredWithoutEncoding", "<?xml version=\"1.0\"?><a/>", u"<?xml version=\"1.0\"?><a/>", true},
    {"declaredLatin1", "<?xml version='1.0' encoding='iso-8859-1'?><a/>",
     u"<?xml version='1.0' encoding='iso-8859-1'?><a/>", false},
    {"declaredUtf8Longer", "<?xml version='1.0' encoding='utf-8x'?><a/>", u"<?xml version='1.0' encoding='utf-8x'?><a/>",
     false},
    {"anInstructionNotADeclaration", "<?xml-stylesheet href='s'?><a/>", u"<?xml-stylesheet href='s'?><a/>", false},
    {"aByteOrderMark", "\xef\xbb\xbf<a/>", u"<a/>", false},
    {"aZeroByte", std::string_view("<a>\0</a>", 8), std::u16string_view(u"<a>\0</a>", 8), false},
    {"overlong", "<a>\xc0\x80</a>", u"<a>\u0000</a>", false},
    {"aSurrogate", "<a>\xed\xa0\x80</a>", u"<a>\xd800</a>", false},
    {"pastTheLastCodePoint", "<a>\xf4\x90\x80\x80</a>", u"<a>?</a>", false},
    {"truncated", "<a>\xd0", u"<a>\ufffd", false},
    {"decodedOtherwise", "<a>\xc3\xa9</a>", u"<a>\u00c3\u00a9</a>", false},
    {"aShorterText", "<a/>", u"<a", false},
    {"aLongerText", "<a", u"<a/>", false},
};

}  // namespace

TEST(ParserBytes, AreReadOnlyWhenTheyProvablyGiveTheText) {
    for (const BytesCase& c : BytesCases) EXPECT_EQ(ParserReadsBytesAsText(c.bytes, c.text), c.same) << c.name;
}
