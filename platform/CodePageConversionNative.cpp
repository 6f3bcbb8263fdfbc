// The conversion for builds without Windows: our own UTF-8 and UTF-7 decoders, and Windows-1252
// standing for the system's ANSI code page (what a Western Windows installation uses). No other code
// page converts here: CodePageConverts says so, and its callers choose the system's instead.
#include "platform/CodePageConversion.h"

#include <cstring>

namespace {

// Stands in the output for input that is not valid UTF-8.
constexpr char16_t Replacement = u'\uFFFD';

// UTF-8 with one replacement character for every maximal invalid subpart, as Windows does.
void DecodeUtf8(const unsigned char* bytes, size_t length, std::u16string& out) {
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        size_t needed = 0;
        uint32_t code = 0;
        unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
        // C0 and C1 are left out as leads because they could only encode values below 0x80 in
        // overlong form.
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            code = lead & 0x0F;
            // After E0 a second byte below A0 would be an overlong form of a value under 0x800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;  // no encoded surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            code = lead & 0x07;
            // The same rule for four bytes: F0 needs at least 90 to reach 0x10000, and F4 may not
            // pass 8F, or the value would exceed 0x10FFFF.
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // A stray continuation byte or an impossible lead costs one replacement and one byte.
            out.push_back(Replacement);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool valid = true;
        for (size_t k = 0; k < needed; ++k, ++j) {
            // Past the end a 0 is read, which is never in range, so a truncated sequence ends as
            // invalid without reading beyond the buffer.
            const unsigned char next = j < length ? bytes[j] : 0;
            const bool inRange = k == 0 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
            if (!inRange) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(Replacement);
            // j stands on the byte that did not fit, which is decoded afresh: E2 82 41 gives one
            // replacement and then "A".
            i = j;
            continue;
        }
        if (code >= 0x10000) {
            // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and lower bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i = j;
    }
}

int Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    // Ends a base64 run in DecodeUtf7.
    return -1;
}

// UTF-7: characters stand for themselves, "+-" is a plus sign, and "+" opens a run of modified
// base64 that the first other character closes (a closing "-" is absorbed). Leftover bits of a run
// are dropped.
void DecodeUtf7(const unsigned char* bytes, size_t length, std::u16string& out) {
    size_t i = 0;
    while (i < length) {
        const unsigned char c = bytes[i++];
        if (c != '+') {
            out.push_back(c);
            continue;
        }
        if (i < length && bytes[i] == '-') {
            out.push_back(u'+');
            ++i;
            continue;
        }
        // bits holds the bits not yet written and count says how many; both start afresh with each
        // run.
        uint32_t bits = 0;
        int count = 0;
        while (i < length) {
            const int value = Base64Value(bytes[i]);
            if (value < 0) break;
            ++i;
            bits = (bits << 6) | static_cast<uint32_t>(value);
            count += 6;
            // Each 16 bits make one unit. In "+AKM-" the values 0, 10 and 12 give 18 bits holding
            // 652; shifted right by 2 that is 0xA3, with 2 bits left over.
            if (count >= 16) {
                count -= 16;
                out.push_back(static_cast<char16_t>(bits >> count));
                // Clears what was written, so at most 15 bits stay and the next 6 cannot overflow
                // the 32.
                bits &= (1u << count) - 1;
            }
        }
        // Any other closing byte stays unread, and the outer loop takes it as ordinary text.
        if (i < length && bytes[i] == '-') ++i;
    }
}

// Indexed by the byte minus 0x80, so it must keep 32 entries.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void DecodeWindows1252(const unsigned char* bytes, size_t length, std::u16string& out) {
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = bytes[i];
        // Outside 0x80 to 0x9F a byte's value is already its Unicode value.
        out.push_back(c >= 0x80 && c < 0xA0 ? Windows1252High[c - 0x80] : char16_t(c));
    }
}

void Decode(uint32_t codePage, const unsigned char* bytes, size_t length, std::u16string& out) {
    // Every number other than these two, not just 0, is decoded as Windows-1252.
    if (codePage == 65001) DecodeUtf8(bytes, length, out);
    else if (codePage == 65000) DecodeUtf7(bytes, length, out);
    else DecodeWindows1252(bytes, length, out);
}

}  // namespace

std::u16string ConvertCodePageToUtf16(uint32_t codePage, const char* bytes) {
    std::u16string text;
    // strlen leaves the terminator out of the result; bytes must not be null.
    Decode(codePage, reinterpret_cast<const unsigned char*>(bytes), std::strlen(bytes), text);
    return text;
}

bool CodePageConverts(uint32_t codePage) { return codePage == 0 || codePage == 65001 || codePage == 65000 || codePage == 1252; }

uint32_t SystemCodePage() { return 1252; }
