/*
 * Decodes UTF-16 bytes in one pass, keeping each high surrogate provisionally until the next unit
 * or the end settles it; a separate in-place pass repairs existing text.
 */
#include "text/Utf16ByteDecoder.h"

namespace {
constexpr char16_t Replacement = u'\uFFFD';
bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
}  // namespace

std::u16string DecodeUtf16Bytes(const unsigned char* bytes, size_t length, bool bigEndian) {
    std::u16string text;
    text.reserve(length / 2 + 1);
    bool pendingHigh = false;  // text.back() is a high surrogate still waiting for its low half
    size_t i = 0;
    for (; i + 1 < length; i += 2) {
        const char16_t unit =
            bigEndian ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]);
        if (unit == 0) break;
        if (pendingHigh && IsLow(unit)) {
            text.push_back(unit);
            pendingHigh = false;
            continue;
        }
        // The waiting high surrogate got no low half: D800 0041 becomes FFFD 0041.
        if (pendingHigh) text.back() = Replacement;
        pendingHigh = IsHigh(unit);
        text.push_back(IsLow(unit) ? Replacement : unit);
    }
    if (pendingHigh) text.back() = Replacement;
    // Holds only when the loop ran out of pairs: a stop at a zero unit leaves i + 1 below length.
    if (i + 1 == length) text.push_back(Replacement);  // an odd byte at the very end
    return text;
}

void ReplaceLoneSurrogates(std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
            // Skips the low half, which on its own turn would look lone.
            ++i;
        } else if (IsHigh(text[i]) || IsLow(text[i])) {
            text[i] = Replacement;
        }
    }
}
