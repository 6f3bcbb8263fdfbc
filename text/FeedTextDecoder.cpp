#include "text/FeedTextDecoder.h"

#include "platform/CodePageConversion.h"
#include "text/AsciiText.h"
#include "text/ContentTypeCharset.h"
#include "text/Iso2022JpToEucJp.h"
#include "text/Utf16ByteDecoder.h"

#include <algorithm>
#include <cstring>

namespace {

bool StartsWith(const unsigned char* bytes, const char* prefix) {
    // Stops at the first mismatch, so it never reads past the terminating zero byte.
    for (; *prefix; ++bytes, ++prefix)
        if (*bytes != static_cast<unsigned char>(*prefix)) return false;
    return true;
}

FeedEncoding Encoding(uint32_t codePage, int16_t markLength = 0) {
    FeedEncoding encoding;
    encoding.codePage = codePage;
    encoding.markLength = markLength;
    return encoding;
}

// Whether any byte of the word is zero.
constexpr uint64_t HasZeroByte(uint64_t word) {
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The first "encoding=" of the document, which ends at its first zero byte; null when there is none.
// A body with no encoding in its declaration is searched to its end, so eight bytes are tested at a
// time for a zero byte or "=" (the platform's strstr takes as long as the conversion itself).
const char* FindEncodingAttribute(const unsigned char* bytes, size_t length) {
    constexpr uint64_t Equals = 0x3D3D3D3D3D3D3D3Dull;
    size_t i = 0;
    for (;;) {
        uint64_t word = 0;
        if (i + 8 <= length) std::memcpy(&word, bytes + i, 8);
        if (i + 8 <= length && !HasZeroByte(word) && !HasZeroByte(word ^ Equals)) {
            i += 8;
            continue;
        }
        // One of these bytes (or the end, whose zero byte is always there) ends the search or may.
        for (const size_t stop = i + 8; i < stop; ++i) {
            if (bytes[i] == 0) return nullptr;
            if (bytes[i] == '=' && i >= 8 && std::memcmp(bytes + i - 8, "encoding", 8) == 0)
                return reinterpret_cast<const char*>(bytes + i - 8);
        }
    }
}

// The encoding the declaration names. The first "encoding=" anywhere in the document counts, not only
// inside the declaration; the byte after "=" delimits the name, whatever it is.
FeedEncoding DeclaredEncoding(const unsigned char* bytes, size_t length) {
    if (!StartsWith(bytes, "<?xml")) return Encoding(CodePageUtf8);
    const char* found = FindEncodingAttribute(bytes, length);
    if (!found) return Encoding(CodePageUtf8);
    const char delimiter = found[9];
    if (delimiter == '\0') return Encoding(CodePageUtf8);
    const char* name = found + 10;
    const char* close = std::strchr(name, delimiter);
    if (!close) return Encoding(CodePageUtf8);
    const std::string_view declared(name, static_cast<size_t>(close - name));
    if (const std::optional<uint32_t> codePage = FindCharsetCodePage(declared)) return Encoding(*codePage);
    FeedEncoding unknown = Encoding(CodePageAnsi);
    unknown.unknownName = declared.substr(0, MaxShownCharsetName);
    if (declared.size() > MaxShownCharsetName) unknown.unknownName += "...";
    return unknown;
}

// A code page this platform converts: the one chosen, or the nearest that it has. GBK reads all of
// GB18030 but its four-byte sequences.
uint32_t ConvertibleCodePage(uint32_t codePage) {
    if (CodePageConverts(codePage)) return codePage;
    if (codePage == CodePageGb18030 && CodePageConverts(CodePageGbk)) return CodePageGbk;
    return CodePageAnsi;
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool NamesUnicode(std::u16string_view name) {
    return EqualsNoCase(name, u"utf-8") || EqualsNoCase(name, u"utf-16");
}

// The text is no longer in the encoding its declaration names, and a parser given the text may still
// act on that name (Wine's refuses any it does not know, KOI8-R and Shift_JIS among them): the
// declaration loses its encoding, unless that is UTF-8 or UTF-16, which any parser takes for text.
// Only a declaration that is well-formed as far as that pseudo-attribute goes is touched.
void DropDeclaredEncoding(std::u16string& text) {
    if (!text.starts_with(u"<?xml") || text.size() < 6 || !IsXmlSpace(text[5])) return;
    const size_t end = text.find(u"?>");
    if (end == std::u16string::npos) return;
    const size_t name = std::u16string_view(text).substr(0, end).find(u"encoding", 5);
    if (name == std::u16string::npos || !IsXmlSpace(text[name - 1])) return;
    size_t i = name + 8;
    while (i < end && IsXmlSpace(text[i])) ++i;
    if (i == end || text[i] != u'=') return;
    for (++i; i < end && IsXmlSpace(text[i]);) ++i;
    if (i == end || (text[i] != u'"' && text[i] != u'\'')) return;
    const size_t close = text.find(text[i], i + 1);
    if (close == std::u16string::npos || close > end) return;
    if (NamesUnicode(std::u16string_view(text).substr(i + 1, close - i - 1))) return;
    // Blanks in its place keep every line and column where the parser reports them.
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(name), text.begin() + static_cast<std::ptrdiff_t>(close) + 1,
              u' ');
}

}  // namespace

int16_t GetByteOrderMarkLength(const unsigned char* bytes) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return 3;
    if (StartsWith(bytes, "\xFE\xFF")) return 2;
    if (StartsWith(bytes, "\xFF\xFE")) return 2;
    return 0;
}

FeedEncoding DetectFeedEncoding(const unsigned char* bytes, size_t length, std::string_view contentType) {
    if (StartsWith(bytes, "\xEF\xBB\xBF")) return Encoding(CodePageUtf8, 3);
    if (StartsWith(bytes, "\xFE\xFF")) return Encoding(CodePageUtf16Be, 2);
    if (StartsWith(bytes, "\xFF\xFE")) return Encoding(CodePageUtf16Le, 2);
    // "<?" in UTF-16 without a mark: no 8-bit reading of these bytes gets past the first zero byte.
    if (length >= 4 && std::memcmp(bytes, "<\0?\0", 4) == 0) return Encoding(CodePageUtf16Le);
    if (length >= 4 && std::memcmp(bytes, "\0<\0?", 4) == 0) return Encoding(CodePageUtf16Be);
    if (!contentType.empty())
        if (const std::optional<uint32_t> served = FindCharsetCodePage(ContentTypeCharset(contentType)))
            return Encoding(*served);
    return DeclaredEncoding(bytes, length);
}

std::u16string DecodeFeedText(const unsigned char* bytes, size_t length, std::string_view contentType) {
    return DecodeFeedTextAs(bytes, length, DetectFeedEncoding(bytes, length, contentType));
}

std::u16string DecodeFeedTextAs(const unsigned char* bytes, size_t length, const FeedEncoding& encoding) {
    const unsigned char* start = bytes + encoding.markLength;
    const size_t left = length - static_cast<size_t>(encoding.markLength);
    std::u16string text;
    switch (encoding.codePage) {
    case CodePageUtf16Le:
    case CodePageUtf16Be:
        text = DecodeUtf16Bytes(start, left, encoding.codePage == CodePageUtf16Be);
        break;
    case CodePageIso2022Jp:
        text = ConvertCodePageToUtf16(ConvertibleCodePage(CodePageEucJp), Iso2022JpToEucJp(start).c_str());
        break;
    default:
        text = ConvertCodePageToUtf16(ConvertibleCodePage(encoding.codePage), reinterpret_cast<const char*>(start));
        // UTF-7's base64 runs spell any code unit: a zero ends the text as a zero byte would, and a
        // lone surrogate becomes U+FFFD.
        if (encoding.codePage == CodePageUtf7) {
            text.resize(std::min(text.size(), text.find(u'\0')));
            ReplaceLoneSurrogates(text);
        }
        break;
    }
    DropDeclaredEncoding(text);
    return text;
}

std::u16string FeedEncodingName(const FeedEncoding& encoding) {
    if (encoding.codePage == CodePageUtf8) return {};
    std::string name;
    if (encoding.codePage == CodePageAnsi) {
        // The declared name comes from the feed: shown as printable ASCII only.
        std::string declared;
        for (const char c : encoding.unknownName) declared += c > ' ' && c < 0x7F && c != '"' ? c : '?';
        name = "unknown encoding \"" + declared + "\" read as " + CharsetName(SystemCodePage());
    } else {
        name = CharsetName(encoding.codePage);
    }
    return std::u16string(name.begin(), name.end());
}
