/*
 * Converts between UTF-16 and UTF-8 one code point at a time; sequences of several bytes are
 * decoded here and stored through AppendCodePoint, which splits large values into surrogate pairs.
 */
#include "text/Utf8Conversion.h"

void AppendCodePoint(std::u16string& text, char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        // U+1F600 becomes 0xF600 here; its upper ten bits give 0xD83D and its lower ten 0xDE00.
        code -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (code >> 10));
        text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // U+20AC takes this branch and gives the bytes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::u16string ValidUtf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            // ASCII skips AppendCodePoint, so a zero byte stays U+0000 instead of becoming U+FFFD.
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        const int extra = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        // The shift leaves the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three further bytes.
        char32_t code = lead & (0x3F >> extra);
        // The bound on i + k keeps a sequence cut off at the end from reading past the view.
        for (int k = 1; k <= extra && i + k < bytes.size(); ++k) code = (code << 6) | (bytes[i + k] & 0x3F);
        i += 1 + extra;
        AppendCodePoint(out, code);
    }
    return out;
}
