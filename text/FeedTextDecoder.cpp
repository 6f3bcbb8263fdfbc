/*
 * Turns the raw bytes of a downloaded feed into UTF-16 text. DecodeFeedText looks for a byte order
 * mark and a code page; a two-byte mark decides alone, otherwise the code page drives the
 * conversion after any three-byte mark. The detection relies on the zero byte that ends the body.
 */
#include "text/FeedTextDecoder.h"

#include "platform/CodePageConversion.h"
#include "text/Utf16ByteDecoder.h"

#include <cstring>

namespace {

bool StartsWith(const unsigned char* bytes, const char* prefix) {
    // Stops at the first mismatch, so it never reads past the terminating zero byte.
    for (; *prefix; ++bytes, ++prefix)
        if (*bytes != static_cast<unsigned char>(*prefix)) return false;
    return true;
}

// Only the input is folded to upper case, so `name` must be given in capitals. The final test
// rejects an input that is a mere prefix, such as "UTF" against "UTF-8".
bool EqualsIgnoringAsciiCase(const char* begin, const char* end, const char* name) {
    for (; begin != end; ++begin, ++name) {
        if (!*name) return false;
        char c = *begin;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != *name) return false;
    }
    return !*name;
}

}  // namespace

int16_t GetByteOrderMarkLength(const unsigned char* bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return 3;
    if (StartsWith(bytes, "\xFE\xFF")) return 2;
    if (StartsWith(bytes, "\xFF\xFE")) return 2;
    return 0;
}

uint32_t DetectFeedCodePage(const unsigned char* bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return CodePageUtf8;
    // UTF-16 marks: DecodeFeedText reads those documents by the mark, not by a code page.
    if (StartsWith(bytes, "\xFE\xFF") || StartsWith(bytes, "\xFF\xFE")) return CodePageUtf8;
    // The declaration has to start at the very first byte; even a leading space leads to UTF-8.
    if (!StartsWith(bytes, "<?xml")) return CodePageUtf8;
    // The first "encoding=" anywhere in the document counts, not only inside the declaration.
    const char* document = reinterpret_cast<const char*>(bytes);
    const char* found = std::strstr(document, "encoding=");
    if (!found) return CodePageUtf8;
    // "encoding=" is 9 characters long, so index 9 holds the opening quote, and the name runs from
    // index 10 to the next same character.
    const char delimiter = found[9];
    // Without this test, `name` would point past the terminating zero.
    if (delimiter == '\0') return CodePageUtf8;
    const char* name = found + 10;
    const char* close = std::strchr(name, delimiter);
    if (!close) return CodePageUtf8;
    if (EqualsIgnoringAsciiCase(name, close, "UTF-8") || EqualsIgnoringAsciiCase(name, close, "UTF-16"))
        return CodePageUtf8;
    if (EqualsIgnoringAsciiCase(name, close, "UTF-7")) return CodePageUtf7;
    // Any other declared name, for instance ISO-8859-1, is decoded with the ANSI code page.
    return CodePageAnsi;
}

std::u16string DecodeFeedText(const unsigned char* bytes, size_t length) {
    const int16_t mark = GetByteOrderMarkLength(bytes);
    const uint32_t codePage = DetectFeedCodePage(bytes);
    // Neither mark byte is zero, so a match means that length is at least 2 and the subtraction
    // cannot wrap.
    if (mark == 2) return DecodeUtf16Bytes(bytes + 2, length - 2, bytes[0] == 0xFE);
    return ConvertCodePageToUtf16(codePage, reinterpret_cast<const char*>(bytes) + mark);
}
