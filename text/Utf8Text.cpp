#include "text/Utf8Text.h"

#include "platform/CodePageConversion.h"
#include "platform/ProcessorFeatures.h"
#include "text/CharsetTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace {

// On i686 only these loops use SSE2, where the processor has it; they realign the stack that a
// caller without SSE2 may leave at four bytes.
#if defined(__i386__)
#define SSE2_LOOP __attribute__((target("sse2"), force_align_arg_pointer))
bool UseSse2() {
    static const bool has = ProcessorHasSse2();
    return has;
}
#else
#define SSE2_LOOP
constexpr bool UseSse2() { return true; }
#endif

// Widens the ASCII bytes at the start of [in, end) into out, sixteen at a time; returns how many. It
// may write up to sixteen units past them, which the caller has room for and writes over.
SSE2_LOOP size_t WidenAsciiSse2(const unsigned char* in, const unsigned char* end, char16_t* out) {
    const unsigned char* p = in;
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        if (const unsigned beyond = _mm_movemask_epi8(bytes)) return static_cast<size_t>(p - in) + __builtin_ctz(beyond);
    }
    return static_cast<size_t>(p - in);
}

// Narrows the ASCII units at the start of [in, end) into out, sixteen at a time; returns how many. It
// may write up to sixteen bytes past them, which the caller has room for and writes over.
SSE2_LOOP size_t NarrowAsciiSse2(const char16_t* in, const char16_t* end, char* out) {
    const char16_t* p = in;
    const __m128i beyond = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16, out += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
        // A byte mask, two bits a unit, of the units that are ASCII.
        const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(low, beyond), zero))) |
                               static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(high, beyond), zero))) << 16;
        if (ascii != 0xFFFFFFFFu) return static_cast<size_t>(p - in) + __builtin_ctz(~ascii) / 2;
    }
    return static_cast<size_t>(p - in);
}

constexpr uint64_t HighBits = 0x8080808080808080ull;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A well-formed sequence of two to four bytes at p: its length, with the code point; 0 otherwise.
size_t DecodeSequence(const unsigned char* p, const unsigned char* end, uint32_t& code) {
    const unsigned char lead = p[0];
    const size_t left = static_cast<size_t>(end - p);
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !IsContinuation(p[1])) return 0;
        code = (lead & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        return 2;
    }
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || p[1] < low || p[1] > high || !IsContinuation(p[2])) return 0;
        code = (lead & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || p[1] < low || p[1] > high || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 0;
        code = (lead & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
        return 4;
    }
    return 0;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

}  // namespace

size_t WriteUtf16(char16_t* const start, std::string_view bytes) {
    char16_t* out = start;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (UseSse2() && end - p >= 16) {
            // Stops at the first byte beyond ASCII, or with fewer than sixteen left.
            const size_t ascii = WidenAsciiSse2(p, end, out);
            p += ascii;
            out += ascii;
        }
        if (end - p < 16 || !UseSse2()) {
            for (uint64_t word; end - p >= 8 && (std::memcpy(&word, p, 8), (word & HighBits) == 0); p += 8, out += 8)
                for (int k = 0; k < 8; ++k) out[k] = p[k];
            for (; p < end && *p < 0x80; ++p) *out++ = *p;
        }
        // Then the run of sequences up to the next two ASCII bytes: a single one between words
        // beyond ASCII is taken on the way.
        while (p < end) {
            const unsigned char lead = *p;
            if (lead < 0x80) {
                if (end - p < 2 || p[1] < 0x80) break;
                *out++ = lead;
                ++p;
                continue;
            }
            if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && IsContinuation(p[1])) {
                *out++ = static_cast<char16_t>((lead & 0x1Fu) << 6 | (p[1] & 0x3Fu));
                p += 2;
                continue;
            }
            uint32_t code = 0;
            if (const size_t length = DecodeSequence(p, end, code)) {
                if (code >= 0x10000) {
                    *out++ = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                    *out++ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                } else {
                    *out++ = static_cast<char16_t>(code);
                }
                p += length;
                continue;
            }
            // Not well formed: the rest goes to the system as the record always went, zero-terminated,
            // less the unit the terminator became. (Wine's decoder gives up on a sequence cut short
            // by the end of what it is given, terminator and all, so only this reproduces it.)
            const std::string rest(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
            const std::u16string converted = ConvertCodePageToUtf16(CodePageUtf8, rest.c_str());
            out = std::copy(converted.begin(), converted.end(), out);
            p = end;
        }
    }
    return static_cast<size_t>(out - start);
}

void AppendUtf16(std::u16string& text, std::string_view bytes) {
    const size_t base = text.size();
    text.resize(base + bytes.size() + 1);
    text.resize(base + WriteUtf16(text.data() + base, bytes));
}

size_t WriteUtf8(char* const start, std::u16string_view text) {
    char* out = start;
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end) {
        if (UseSse2() && end - p >= 16) {
            // Stops at the first unit beyond ASCII, or with fewer than sixteen left.
            const size_t ascii = NarrowAsciiSse2(p, end, out);
            p += ascii;
            out += ascii;
        }
        if (end - p < 16 || !UseSse2())
            for (; p < end && *p < 0x80; ++p) *out++ = static_cast<char>(*p);
        // Then the run of units beyond ASCII up to the next two ASCII units: a single one between
        // words beyond ASCII is taken on the way.
        for (char16_t c; p < end;) {
            c = *p;
            if (c < 0x80) {
                if (end - p < 2 || p[1] < 0x80) break;
                *out++ = static_cast<char>(c);
                ++p;
            } else if (c < 0x800) {
                *out++ = static_cast<char>(0xC0 | c >> 6);
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
                ++p;
            } else if (IsHighSurrogate(c) && end - p >= 2 && IsLowSurrogate(p[1])) {
                const uint32_t code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
                *out++ = static_cast<char>(0xF0 | code >> 18);
                *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (code & 0x3F));
                p += 2;
            } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
                // A lone surrogate: U+FFFD, as the system writes it.
                *out++ = static_cast<char>(0xEF);
                *out++ = static_cast<char>(0xBF);
                *out++ = static_cast<char>(0xBD);
                ++p;
            } else {
                *out++ = static_cast<char>(0xE0 | c >> 12);
                *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                *out++ = static_cast<char>(0x80 | (c & 0x3F));
                ++p;
            }
        }
    }
    return static_cast<size_t>(out - start);
}

void AppendUtf8(std::string& bytes, std::u16string_view text) {
    const size_t base = bytes.size();
    bytes.resize(base + 3 * text.size());
    bytes.resize(base + WriteUtf8(bytes.data() + base, text));
}

std::string ToUtf8(std::u16string_view text) {
    std::string bytes;
    AppendUtf8(bytes, text);
    return bytes;
}

std::u16string ToUtf16(std::string_view bytes) {
    std::u16string text;
    AppendUtf16(text, bytes);
    return text;
}

void AppendCodePoint(std::u16string& text, char32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x10000) {
        text += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (code >> 10));
        text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}
