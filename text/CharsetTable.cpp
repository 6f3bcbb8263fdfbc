/*
 * Turns a character set's written label into a Windows code page number, and a code page number
 * back into one name for display. Two constant tables serve the two directions: the first maps
 * many labels to one page, the second holds one row per page. The functions do not call each other
 * and change no shared state, so calls need no order and may run on several threads at once. A
 * trip through both normalises a label: " Latin1 " is trimmed, matches "latin1", gives 1252 and is
 * shown as "windows-1252".
 */
#include "text/CharsetTable.h"
#include "text/AsciiText.h"

#include <iterator>

namespace {

// One accepted spelling and the code page it selects. Aliases are separate rows with the same
// number, so adding a spelling needs only a new row, and no row depends on its neighbours.
struct Label {
    // The comparison lowers only the caller's text, so a capital letter here would make the row
    // impossible to match. The view points into a string literal, which lives as long as the
    // program.
    std::string_view name;  // in lower case
    // Several labels deliberately carry another encoding's number, such as "utf-16le" with 65001,
    // so this is the page to decode with and not always the one the label literally names.
    uint32_t codePage;
};

// ISO-8859-1 and US-ASCII read as windows-1252, ISO-8859-9 as windows-1254 and TIS-620 as windows-874,
// as browsers read them: their C1 range is never meant as control characters. ISO-8859-10, -14 and
// -16 have no Windows code page, so they are not here.
constexpr Label Labels[] = {
    {"utf-8", 65001}, {"utf8", 65001}, {"unicode-1-1-utf-8", 65001}, {"unicode11utf8", 65001},
    {"unicode20utf8", 65001}, {"x-unicode20utf8", 65001}, {"csutf8", 65001},
    {"utf-16", 65001}, {"utf-16le", 65001}, {"utf-16be", 65001}, {"ucs-2", 65001}, {"unicode", 65001},
    {"unicodefeff", 65001}, {"unicodefffe", 65001}, {"iso-10646-ucs-2", 65001}, {"csunicode", 65001},
    {"csutf16", 65001}, {"csutf16le", 65001}, {"csutf16be", 65001},
    {"utf-7", 65000}, {"unicode-1-1-utf-7", 65000}, {"csunicode11utf7", 65000}, {"csutf7", 65000},

    {"windows-1250", 1250}, {"cp1250", 1250}, {"x-cp1250", 1250}, {"cswindows1250", 1250},
    {"windows-1251", 1251}, {"cp1251", 1251}, {"x-cp1251", 1251}, {"cswindows1251", 1251},
    {"windows-1252", 1252}, {"cp1252", 1252}, {"x-cp1252", 1252}, {"cswindows1252", 1252},
    {"iso-8859-1", 1252}, {"iso8859-1", 1252}, {"iso88591", 1252}, {"iso_8859-1", 1252},
    {"iso_8859-1:1987", 1252}, {"iso-ir-100", 1252}, {"csisolatin1", 1252}, {"latin1", 1252}, {"l1", 1252},
    {"cp819", 1252}, {"ibm819", 1252}, {"us-ascii", 1252}, {"ascii", 1252}, {"ansi_x3.4-1968", 1252},
    {"csascii", 1252},
    {"windows-1253", 1253}, {"cp1253", 1253}, {"x-cp1253", 1253}, {"cswindows1253", 1253},
    {"windows-1254", 1254}, {"cp1254", 1254}, {"x-cp1254", 1254}, {"cswindows1254", 1254},
    {"iso-8859-9", 1254}, {"iso8859-9", 1254}, {"iso88599", 1254}, {"iso_8859-9", 1254},
    {"iso_8859-9:1989", 1254}, {"iso-ir-148", 1254}, {"csisolatin5", 1254}, {"latin5", 1254}, {"l5", 1254},
    {"windows-1255", 1255}, {"cp1255", 1255}, {"x-cp1255", 1255}, {"cswindows1255", 1255},
    {"windows-1256", 1256}, {"cp1256", 1256}, {"x-cp1256", 1256}, {"cswindows1256", 1256},
    {"windows-1257", 1257}, {"cp1257", 1257}, {"x-cp1257", 1257}, {"cswindows1257", 1257},
    {"windows-1258", 1258}, {"cp1258", 1258}, {"x-cp1258", 1258}, {"cswindows1258", 1258},
    {"windows-874", 874}, {"dos-874", 874}, {"tis-620", 874}, {"cstis620", 874}, {"iso-8859-11", 874},
    {"iso8859-11", 874}, {"iso885911", 874},

    {"iso-8859-2", 28592}, {"iso8859-2", 28592}, {"iso88592", 28592}, {"iso_8859-2", 28592},
    {"iso_8859-2:1987", 28592}, {"iso-ir-101", 28592}, {"csisolatin2", 28592}, {"latin2", 28592}, {"l2", 28592},
    {"iso-8859-3", 28593}, {"iso8859-3", 28593}, {"iso88593", 28593}, {"iso_8859-3", 28593},
    {"iso_8859-3:1988", 28593}, {"iso-ir-109", 28593}, {"csisolatin3", 28593}, {"latin3", 28593}, {"l3", 28593},
    {"iso-8859-4", 28594}, {"iso8859-4", 28594}, {"iso88594", 28594}, {"iso_8859-4", 28594},
    {"iso_8859-4:1988", 28594}, {"iso-ir-110", 28594}, {"csisolatin4", 28594}, {"latin4", 28594}, {"l4", 28594},
    {"iso-8859-5", 28595}, {"iso8859-5", 28595}, {"iso88595", 28595}, {"iso_8859-5", 28595},
    {"iso_8859-5:1988", 28595}, {"iso-ir-144", 28595}, {"csisolatincyrillic", 28595}, {"cyrillic", 28595},
    {"iso-8859-6", 28596}, {"iso8859-6", 28596}, {"iso88596", 28596}, {"iso_8859-6", 28596},
    {"iso_8859-6:1987", 28596}, {"iso-ir-127", 28596}, {"iso-8859-6-e", 28596}, {"iso-8859-6-i", 28596},
    {"csiso88596e", 28596}, {"csiso88596i", 28596}, {"csisolatinarabic", 28596}, {"arabic", 28596},
    {"ecma-114", 28596}, {"asmo-708", 28596},
    {"iso-8859-7", 28597}, {"iso8859-7", 28597}, {"iso88597", 28597}, {"iso_8859-7", 28597},
    {"iso_8859-7:1987", 28597}, {"iso-ir-126", 28597}, {"csisolatingreek", 28597}, {"greek", 28597},
    {"greek8", 28597}, {"ecma-118", 28597}, {"elot_928", 28597}, {"sun_eu_greek", 28597},
    // Visual and logical Hebrew share one table; text for a ticker is in logical order either way.
    {"iso-8859-8", 28598}, {"iso8859-8", 28598}, {"iso88598", 28598}, {"iso_8859-8", 28598},
    {"iso_8859-8:1988", 28598}, {"iso-ir-138", 28598}, {"iso-8859-8-e", 28598}, {"iso-8859-8-i", 28598},
    {"csiso88598e", 28598}, {"csiso88598i", 28598}, {"csisolatinhebrew", 28598}, {"hebrew", 28598},
    {"visual", 28598}, {"logical", 28598},
    {"iso-8859-13", 28603}, {"iso8859-13", 28603}, {"iso885913", 28603}, {"csiso885913", 28603},
    {"iso-8859-15", 28605}, {"iso8859-15", 28605}, {"iso885915", 28605}, {"iso_8859-15", 28605},
    {"csisolatin9", 28605}, {"csiso885915", 28605}, {"latin-9", 28605}, {"l9", 28605},

    {"koi8-r", 20866}, {"koi8_r", 20866}, {"koi8", 20866}, {"koi", 20866}, {"cskoi8r", 20866},
    {"koi8-u", 21866}, {"koi8-ru", 21866}, {"cskoi8u", 21866},
    {"ibm866", 866}, {"cp866", 866}, {"866", 866}, {"csibm866", 866},
    {"ibm437", 437}, {"cp437", 437}, {"437", 437}, {"cspc8codepage437", 437},
    {"ibm850", 850}, {"cp850", 850}, {"850", 850}, {"cspc850multilingual", 850},
    {"ibm852", 852}, {"cp852", 852}, {"852", 852}, {"cspcp852", 852},
    {"ibm855", 855}, {"cp855", 855}, {"855", 855}, {"csibm855", 855},
    {"ibm857", 857}, {"cp857", 857}, {"857", 857}, {"csibm857", 857},
    {"ibm862", 862}, {"cp862", 862}, {"862", 862}, {"cspc862latinhebrew", 862},
    {"macintosh", 10000}, {"mac", 10000}, {"x-mac-roman", 10000}, {"csmacintosh", 10000},
    {"x-mac-cyrillic", 10007}, {"x-mac-ukrainian", 10007},

    {"shift_jis", 932}, {"shift-jis", 932}, {"sjis", 932}, {"x-sjis", 932}, {"ms_kanji", 932}, {"ms932", 932},
    {"cp932", 932}, {"windows-31j", 932}, {"csshiftjis", 932}, {"cswindows31j", 932},
    {"euc-jp", 20932}, {"x-euc-jp", 20932}, {"cseucpkdfmtjapanese", 20932},
    {"iso-2022-jp", 50220}, {"csiso2022jp", 50220},
    {"gbk", 936}, {"x-gbk", 936}, {"gb2312", 936}, {"gb_2312", 936}, {"gb_2312-80", 936}, {"csgb2312", 936},
    {"csiso58gb231280", 936}, {"iso-ir-58", 936}, {"chinese", 936}, {"cp936", 936}, {"ms936", 936},
    {"windows-936", 936}, {"csgbk", 936},
    {"gb18030", 54936}, {"csgb18030", 54936},
    {"big5", 950}, {"big5-hkscs", 950}, {"cn-big5", 950}, {"x-x-big5", 950}, {"csbig5", 950}, {"cp950", 950},
    // UHC, the superset of EUC-KR that Korean publishers write under that name.
    {"euc-kr", 949}, {"cseuckr", 949}, {"ks_c_5601-1987", 949}, {"ks_c_5601-1989", 949}, {"ksc5601", 949},
    {"ksc_5601", 949}, {"csksc56011987", 949}, {"iso-ir-149", 949}, {"korean", 949}, {"windows-949", 949},
    {"cp949", 949},
};

// The reverse row, kept apart from the labels because a page with many aliases needs a single
// chosen spelling.
struct Shown {
    uint32_t codePage;
    // Copied out exactly as written, so capitals are fine here, unlike in the label rows.
    std::string_view name;
};

// Every code page the labels can yield has a row here; a new page added above without one would be
// shown as a bare number. 1200 and 1201 are the reverse case: no label yields them, yet they have
// names. Those two names do not lead back to their pages, since looking up "UTF-16LE" gives 65001.
constexpr Shown Names[] = {
    {65001, "UTF-8"}, {65000, "UTF-7"}, {1200, "UTF-16LE"}, {1201, "UTF-16BE"},
    {1250, "windows-1250"}, {1251, "windows-1251"}, {1252, "windows-1252"}, {1253, "windows-1253"},
    {1254, "windows-1254"}, {1255, "windows-1255"}, {1256, "windows-1256"}, {1257, "windows-1257"},
    {1258, "windows-1258"}, {874, "windows-874"},
    {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"}, {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"}, {28603, "ISO-8859-13"},
    {28605, "ISO-8859-15"}, {20866, "KOI8-R"}, {21866, "KOI8-U"}, {866, "IBM866"}, {437, "IBM437"},
    {850, "IBM850"}, {852, "IBM852"}, {855, "IBM855"}, {857, "IBM857"}, {862, "IBM862"},
    {10000, "macintosh"}, {10007, "x-mac-cyrillic"}, {932, "Shift_JIS"}, {20932, "EUC-JP"},
    {50220, "ISO-2022-JP"}, {936, "GBK"}, {54936, "gb18030"}, {950, "Big5"}, {949, "EUC-KR"},
};

}  // namespace

// The scan is linear and the first equal row decides, so a repeated label further down would have
// no effect. Whole labels must match: "koi8-r" is not taken by the shorter row "koi8", because the
// lengths are compared first. Digits are compared as text, so "866" is found while "0866" and
// "1251" are not.
std::optional<uint32_t> FindCharsetCodePage(std::string_view name) {
    // Only the local view shrinks; the caller's characters stay as they are. Blanks inside the
    // name and quotation marks around it remain, so a quoted "utf-8" finds nothing.
    name = TrimAsciiSpace(name);
    for (const Label& label : Labels)
        if (EqualsNoCase(name, label.name)) return label.codePage;
    // Empty or all-blank input also ends here, as no row has an empty name. An empty optional
    // keeps this apart from 0, which is itself a code page value, CodePageAnsi.
    return std::nullopt;
}

// Returns a string of its own, because the fallback text is built on the spot and a view of it
// would dangle.
std::string CharsetName(uint32_t codePage) {
    for (const Shown& shown : Names)
        if (shown.codePage == codePage) return std::string(shown.name);
    // CodePageAnsi has no row, so 0 comes out as "code page 0". This text is for display only:
    // given to the label lookup, it finds nothing.
    return "code page " + std::to_string(codePage);
}
