#include "feeds/store/MessageText.h"

namespace {

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Unicode's White_Space and Default_Ignorable_Code_Point (the byte order mark
// among them), the C0 controls, which draw nothing either, and the blank
// Braille pattern, which draws as a space.
bool IsInvisible(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range Ranges[] = {
        {0x0000, 0x001F}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD},
        {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000},
        {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const Range& range : Ranges)
        if (c >= range.first && c <= range.last) return true;
    return false;
}

bool ShowsNothing(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A lone surrogate shows as a box; only a whole pair names a character.
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (!IsInvisible(c)) return false;
    }
    return true;
}

std::u16string Cut(std::u16string cleaned) {
    if (cleaned.size() <= MaxMessageTextUnits) return cleaned;
    // A space right after the last kept unit still ends a whole word there.
    size_t cut = cleaned.rfind(u' ', MaxMessageTextUnits);
    while (cut != std::u16string::npos && cut > 0 && cleaned[cut - 1] == u' ') --cut;
    if (cut == std::u16string::npos || cut == 0) {
        cut = MaxMessageTextUnits;
        if (IsHighSurrogate(cleaned[cut - 1]) && IsLowSurrogate(cleaned[cut])) --cut;
    }
    cleaned.resize(cut);
    cleaned += CutMark;
    return cleaned;
}

}  // namespace

std::u16string MessageText(std::u16string cleaned) {
    if (ShowsNothing(cleaned)) return FeedNotReadableText;
    return Cut(std::move(cleaned));
}

std::u16string HeadlineText(std::u16string cleaned) {
    if (ShowsNothing(cleaned)) return {};
    // Cleaning leaves the blanks of the markup around a title.
    const size_t first = cleaned.find_first_not_of(u' ');
    const size_t last = cleaned.find_last_not_of(u' ');
    return Cut(cleaned.substr(first, last - first + 1));
}
