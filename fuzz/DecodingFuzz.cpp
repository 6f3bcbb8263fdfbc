// The feed decoder on random bytes with random declarations and served
// charsets, under AddressSanitizer: no crash and no read past the body, and
// answers that hold for any input. The text is valid UTF-16 without a zero
// unit; the encoding follows the mark, then a served charset the table knows;
// a name shown is short printable ASCII. Natively every code page but UTF-8
// and UTF-7 converts as Windows-1252, so it is the rules around the
// conversion that are tried here, and our own UTF-8, UTF-7 and UTF-16 readers.
#include "text/CharsetTable.h"
#include "text/ContentTypeCharset.h"
#include "text/FeedTextDecoder.h"
#include "text/Iso2022JpToEucJp.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Says which answer failed before the fuzzer stops on it.
void Check(bool condition, int line = __builtin_LINE()) {
    if (condition) return;
    std::fprintf(stderr, "DecodingFuzz.cpp:%d: check failed\n", line);
    std::abort();
}

// Names the table knows, in the spellings publishers use, and some it does not.
const char* const Names[] = {"utf-8",       "UTF-16",    "utf-7",   "windows-1251", "KOI8-R",  "koi8-u",
                             "iso-8859-1",  "ISO-8859-5", "latin2", "Shift_JIS",    "euc-jp",  "ISO-2022-JP",
                             "GB2312",      "gb18030",   "big5",    "EUC-KR",       "tis-620", "x-klingon",
                             "ISO-8859-16", " utf8 ",    ""};

std::string Name(FuzzedDataProvider& data) {
    if (data.ConsumeBool()) return data.ConsumeRandomLengthString(64);
    return Names[data.ConsumeIntegralInRange<size_t>(0, std::size(Names) - 1)];
}

bool ValidUtf16(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == 0) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

// The declaration's rule written plainly, with the C library's searches.
uint32_t DeclaredCodePage(const char* document) {
    if (std::strncmp(document, "<?xml", 5) != 0) return CodePageUtf8;
    const char* found = std::strstr(document, "encoding=");
    if (!found || !found[9]) return CodePageUtf8;
    const char* close = std::strchr(found + 10, found[9]);
    if (!close) return CodePageUtf8;
    return FindCharsetCodePage(std::string_view(found + 10, static_cast<size_t>(close - found - 10))).value_or(CodePageAnsi);
}

const char* const Prefixes[] = {"", "\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE", "<\0?\0", "\0<\0?"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const size_t prefix = data.ConsumeIntegralInRange<size_t>(0, std::size(Prefixes) - 1);
    std::string document(Prefixes[prefix], prefix >= 4 ? 4 : std::strlen(Prefixes[prefix]));
    if (data.ConsumeBool()) document += "<?xml version=\"1.0\" encoding=\"" + Name(data) + "\"?>";
    std::string contentType;
    switch (data.ConsumeIntegralInRange(0, 2)) {
    case 0: contentType = "application/rss+xml; charset=" + Name(data); break;
    case 1: contentType = data.ConsumeRandomLengthString(80); break;
    default: break;
    }
    document += data.ConsumeRemainingBytesAsString();
    // As the download delivers it: exactly the body, then one zero byte.
    std::vector<unsigned char> body(document.begin(), document.end());
    body.push_back(0);
    const unsigned char* start = body.data();

    const FeedEncoding encoding = DetectFeedEncoding(start, document.size(), contentType);
    Check(encoding.markLength == GetByteOrderMarkLength(start));
    Check(encoding.unknownName.size() <= MaxShownCharsetName + 3);
    if (encoding.markLength == 3) Check(encoding.codePage == CodePageUtf8);
    if (encoding.markLength == 2) Check(encoding.codePage == CodePageUtf16Le || encoding.codePage == CodePageUtf16Be);
    const std::optional<uint32_t> served = FindCharsetCodePage(ContentTypeCharset(contentType));
    const bool unmarkedUtf16 = document.size() >= 4 && (std::memcmp(start, "<\0?\0", 4) == 0 ||
                                                         std::memcmp(start, "\0<\0?", 4) == 0);
    if (encoding.markLength == 0 && !unmarkedUtf16 && served) Check(encoding.codePage == *served);
    if (encoding.markLength == 0 && !unmarkedUtf16 && !served)
        Check(encoding.codePage == DeclaredCodePage(reinterpret_cast<const char*>(start)));
    if (!encoding.unknownName.empty()) Check(encoding.codePage == CodePageAnsi);

    const std::u16string name = FeedEncodingName(encoding);
    Check(name.size() < 120);
    for (char16_t c : name) Check(c >= 0x20 && c < 0x7F);

    const std::u16string text = DecodeFeedText(start, document.size(), contentType);
    Check(ValidUtf16(text));
    // No code page makes more than two units of one byte, nor UTF-16 more than one of two.
    Check(text.size() <= 2 * document.size());

    const std::string euc = Iso2022JpToEucJp(start + encoding.markLength);
    Check(std::strlen(euc.c_str()) == euc.size());
    Check(euc.size() <= 3 * document.size());
    return 0;
}
