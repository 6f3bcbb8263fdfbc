/*
 * Converts in one pass from left to right, with the selected set as the only state carried from
 * one character to the next. Known escapes and shifts change that set and write nothing; the bytes
 * after them are written, singly or in pairs, in the form EUC-JP gives that set.
 */
#include "text/Iso2022JpToEucJp.h"

#include <cstring>

namespace {

enum class Set { Ascii, Jis0208, Jis0212, Katakana };

constexpr unsigned char Escape = 0x1B, ShiftOut = 0x0E, ShiftIn = 0x0F;

bool IsGraphic(unsigned char b) { return b >= 0x21 && b <= 0x7E; }

// The set an escape sequence at bytes selects, and its length; 0 when it is none we know.
size_t ReadEscape(const unsigned char* bytes, Set& set) {
    if (bytes[1] == '(' && (bytes[2] == 'B' || bytes[2] == 'J')) {
        set = Set::Ascii;
        return 3;
    }
    if (bytes[1] == '(' && bytes[2] == 'I') {
        set = Set::Katakana;
        return 3;
    }
    if (bytes[1] == '$' && (bytes[2] == '@' || bytes[2] == 'B')) {
        set = Set::Jis0208;
        return 3;
    }
    if (bytes[1] == '$' && bytes[2] == '(' && bytes[3] == 'D') {
        set = Set::Jis0212;
        return 4;
    }
    return 0;
}

}  // namespace

std::string Iso2022JpToEucJp(const unsigned char* bytes) {
    std::string out;
    out.reserve(std::strlen(reinterpret_cast<const char*>(bytes)));
    Set set = Set::Ascii;
    // The tests stop at the first zero byte, so no read goes past the terminator.
    for (size_t i = 0; bytes[i];) {
        const unsigned char b = bytes[i];
        if (b == Escape) {
            const size_t length = ReadEscape(bytes + i, set);
            if (length == 0) out += '?';
            // An unknown escape uses up only its ESC byte: the set stays, and the bytes after it
            // are read as text.
            i += length ? length : 1;
        } else if (b == ShiftOut || b == ShiftIn) {
            set = b == ShiftOut ? Set::Katakana : Set::Ascii;
            ++i;
        } else if (b >= 0xA1 && b <= 0xDF) {
            out += '\x8E';
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0x80) {
            out += '?';
            ++i;
        } else if (!IsGraphic(b) || set == Set::Ascii) {
            // Spaces and the remaining control characters pass through in every set and leave it
            // selected.
            out += static_cast<char>(b);
            ++i;
        } else if (set == Set::Katakana) {
            // Seven-bit katakana end at 0x5F; 0x31 becomes 8E B1.
            if (b <= 0x5F) {
                out += '\x8E';
                out += static_cast<char>(b | 0x80);
            } else {
                out += '?';
            }
            ++i;
        } else if (IsGraphic(bytes[i + 1])) {
            // The high bits turn the pair 24 22 into A4 A2; a leading 8F marks JIS X 0212.
            if (set == Set::Jis0212) out += '\x8F';
            out += static_cast<char>(b | 0x80);
            out += static_cast<char>(bytes[i + 1] | 0x80);
            i += 2;
        } else {
            // Only the first byte is used up, so an escape or line break in second place still
            // takes effect.
            out += '?';
            ++i;
        }
    }
    return out;
}
