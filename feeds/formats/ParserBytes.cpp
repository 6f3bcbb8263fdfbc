/*
 * Decides whether an XML parser can be given the original bytes in place of the decoded text. It
 * first checks what the XML declaration names, then decodes the bytes strictly as UTF-8 and
 * compares each character with the UTF-16 text on the way. The first difference or invalid
 * sequence ends it with false.
 */
#include "feeds/formats/ParserBytes.h"
#include "text/AsciiText.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// The declaration, when the text has one, names UTF-8 or no encoding.
bool DeclaresUtf8OrNothing(std::u16string_view text) {
    if (!text.starts_with(u"<?xml")) return true;
    if (text.size() < 6 || !IsSpace(text[5])) return false;
    const size_t end = text.find(u"?>");
    if (end == std::u16string_view::npos) return false;
    const std::u16string_view declaration = text.substr(0, end);
    size_t at = declaration.find(u"encoding");
    if (at == std::u16string_view::npos) return true;
    at += 8;
    while (at < declaration.size() && IsSpace(declaration[at])) ++at;
    if (at == declaration.size() || declaration[at] != u'=') return false;
    ++at;
    while (at < declaration.size() && IsSpace(declaration[at])) ++at;
    if (at == declaration.size() || (declaration[at] != u'"' && declaration[at] != u'\'')) return false;
    const char16_t quote = declaration[at++];
    constexpr std::u16string_view utf8 = u"utf-8";
    // The length test leaves room for the name and its closing quote. That quote must match the
    // opening one and sit right after five characters, so "utf-80" fails.
    if (declaration.size() - at < utf8.size() + 1 || declaration[at + utf8.size()] != quote) return false;
    return StartsWithNoCase(declaration.substr(at), utf8);
}

}  // namespace

bool ParserReadsBytesAsText(std::string_view bytes, std::u16string_view text) {
    // 0xEF is the first byte of a UTF-8 byte order mark. The test looks at that byte alone, so a
    // text that starts with any character from U+F000 to U+FFFF is refused too.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) == 0xEF || !DeclaresUtf8OrNothing(text)) return false;
    size_t out = 0;
    for (size_t in = 0; in < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[in]);
        char32_t value;
        size_t length;
        if (lead == 0) return false;
        if (lead < 0x80) {
            value = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            value = lead & 0x1F;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            value = lead & 0x0F;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            value = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (bytes.size() - in < length) return false;
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(bytes[in + i]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by sequence length: the smallest value that needs that many bytes. E0 80 80
        // decodes to 0, below 0x800, and is refused as overlong.
        constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        in += length;
        if (value < 0x10000) {
            if (out >= text.size() || text[out] != value) return false;
            ++out;
        } else {
            // Past U+FFFF the text holds a surrogate pair: U+1F600 leaves 0xF600, which gives D83D
            // and DE00.
            value -= 0x10000;
            if (text.size() - out < 2 || text[out] != char16_t(0xD800 + (value >> 10)) ||
                text[out + 1] != char16_t(0xDC00 + (value & 0x3FF)))
                return false;
            out += 2;
        }
    }
    // Text left over after the last byte is a mismatch as well.
    return out == text.size();
}
